#include "platform/OptionTable.h"

#include <QStringList>

namespace options {
namespace {

constexpr int kIndent = 15;
constexpr int kWidth = 79;

// Words of TEXT onto lines of at most kWidth columns, the first going on
// LINE (which holds what comes before it), each further line starting with
// kIndent spaces. A word longer than a line stands alone on its own.
QString wrapped(QString line, const QString& text) {
    QString out;
    const QString indent(kIndent, QLatin1Char(' '));
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool space = !line.endsWith(QLatin1Char(' '));
        if (!line.trimmed().isEmpty() && line.size() + (space ? 1 : 0) + word.size() > kWidth) {
            out += line + QLatin1Char('\n');
            line = indent;
        } else if (space) {
            line += QLatin1Char(' ');
        }
        line += word;
    }
    return out + line + QLatin1Char('\n');
}

QString nameAndArgument(const Entry& e) {
    QString s = QString::fromUtf8(e.name);
    if (*e.argument) s += QLatin1Char(' ') + QString::fromUtf8(e.argument);
    return s;
}

// Text as roff prints it: hyphens as minus signs (what a reader types), a
// backslash as itself, and nothing at a line's start taken for a request.
QString roffEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') ||
           c == QLatin1Char('-');
}

// An argument's words in italics and its options (a word from "-") in
// bold; brackets, bars and spaces stay roman.
QString roffArgument(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        if (!isWordChar(text[i])) {
            out += roffEscaped(text[i]);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        const QString word = text.mid(i, end - i);
        out +=
            (word.startsWith(QLatin1Char('-')) ? QStringLiteral("\\fB") : QStringLiteral("\\fI")) +
            roffEscaped(word) + QStringLiteral("\\fR");
        i = end;
    }
    return out;
}

QString roffLine(const Entry& e) {
    QString line =
        QStringLiteral("\\fB") + roffEscaped(QString::fromUtf8(e.name)) + QStringLiteral("\\fR");
    if (*e.argument) line += QLatin1Char(' ') + roffArgument(QString::fromUtf8(e.argument));
    return line;
}

} // namespace

QString fill(const char* text, const Values& values) {
    QString s = QString::fromUtf8(text);
    for (const auto& [key, value] : values)
        s.replace(key, value);
    return s;
}

QString helpList(std::span<const Entry> entries, const Values& values) {
    QString out;
    for (const Entry& e : entries) {
        const QString head = QStringLiteral("  ") + nameAndArgument(e);
        QString first;
        if (head.size() + 2 <= kIndent) {
            first = head.leftJustified(kIndent, QLatin1Char(' '));
        } else {
            out += wrapped(QStringLiteral("  ") + QString::fromUtf8(e.name),
                           QString::fromUtf8(e.argument));
            first = QString(kIndent, QLatin1Char(' '));
        }
        out += wrapped(first, fill(e.help, values));
    }
    return out;
}

QString roffList(std::span<const Entry> entries, const Values& values) {
    QString out;
    for (const Entry& e : entries)
        out += QStringLiteral(".TP\n") + roffLine(e) + QLatin1Char('\n') +
               roffEscaped(fill(e.help, values)) + QLatin1Char('\n');
    return out;
}

QString roffSynopsis(const char* program, std::span<const Entry> entries) {
    QStringList lines;
    for (const Entry& e : entries)
        lines << QStringLiteral("\\fB") + roffEscaped(QString::fromUtf8(program)) +
                     QStringLiteral("\\fR ") + roffLine(e) + QLatin1Char('\n');
    return lines.join(QStringLiteral(".br\n"));
}

QString markdownList(std::span<const Entry> entries, const Values& values) {
    QString out;
    for (const Entry& e : entries)
        out += QStringLiteral("- `") + nameAndArgument(e) + QStringLiteral("`: ") +
               fill(e.help, values) + QLatin1Char('\n');
    return out;
}

QString markdownSynopsis(const char* program, std::span<const Entry> entries) {
    QString out;
    for (const Entry& e : entries)
        out += QStringLiteral("    ") + QString::fromUtf8(program) + QLatin1Char(' ') +
               nameAndArgument(e) + QLatin1Char('\n');
    return out;
}

QString block(const QString& name, const QString& body, bool markdown) {
    const QString note = QStringLiteral(": scripts/update-docs writes this part from the "
                                        "program's option table");
    if (markdown)
        return QStringLiteral("<!-- BEGIN %1%2 -->\n%3<!-- END %1 -->\n").arg(name, note, body);
    return QStringLiteral(".\\\" BEGIN %1%2\n%3.\\\" END %1\n").arg(name, note, body);
}

} // namespace options
