// vCard address books (2.1, 3.0, 4.0) as record sources: a row per card
// under a fixed list of columns, so a label can name 姓 or 郵便番号
// whatever program wrote the cards.
#include "merge/RecordFile.h"
#include "merge/RecordSources.h"

#include <QSet>
#include <QStringDecoder>
#include <functional>
#include <vector>

namespace {

enum Column {
    cFamily,
    cGiven,
    cFamilyReading,
    cGivenReading,
    cDisplay,
    cCompany,
    cDepartment,
    cTitle,
    cPostal,
    cAddress1,
    cAddress2,
    cCountry,
    cPhone,
    cMobile,
    cFax,
    cEmail,
    cUrl,
    cHomePostal,
    cHomeAddress1,
    cHomeAddress2,
    cHomePhone,
    cWorkPostal,
    cWorkAddress1,
    cWorkAddress2,
    cWorkPhone,
    cBirthday,
    cNote,
    cColumns
};

struct Typed {
    QSet<QString> Types; // upper case: HOME, WORK, CELL, FAX, PREF, ...
    QStringList Parts;
    bool is(const char* t) const { return Types.contains(QLatin1String(t)); }
};

struct Card {
    QString Version;
    QString Family, Given, Display, Company, Department, Title, Url, Birthday, Note;
    // Readings, best first: X-PHONETIC-*, SOUND;X-IRMC-N, N;SORT-AS, SORT-STRING.
    QString Reading[4][2];
    std::vector<Typed> Addresses, Phones, Emails;
};

// A card has no use for more than a few of each; a file that repeats one
// property a million times keeps the first.
constexpr size_t kMaxTypedPerCard = 64;

void quotedPrintable(QByteArrayView v, QByteArray& out) {
    out.clear();
    out.reserve(v.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == '=' && i + 2 < v.size() && hex(v[i + 1]) >= 0 && hex(v[i + 2]) >= 0) {
            out += char(hex(v[i + 1]) << 4 | hex(v[i + 2]));
            i += 2;
        } else {
            out += v[i];
        }
    }
}

// Line breaks as those of a CSV value read: CR LF.
QString crLf(QString s) {
    if (!s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'))) return s;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

// The components of a structured value (split at ';' that is not
// escaped), each with its escapes undone.
QStringList components(const QString& v) {
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar e = v[++i];
            if (e == QLatin1Char('n') || e == QLatin1Char('N'))
                cur += QStringLiteral("\r\n");
            else if (e == QLatin1Char(',') || e == QLatin1Char(';') || e == QLatin1Char('\\') ||
                     e == QLatin1Char(':'))
                cur += e;
            else
                cur += c, cur += e;
        } else if (c == QLatin1Char(';')) {
            out << crLf(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << crLf(cur);
    return out;
}

QString part(const QStringList& l, qsizetype i) {
    return i < l.size() ? l[i].trimmed() : QString();
}

QString joined(std::initializer_list<QString> parts, QLatin1StringView sep) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(sep);
}

// A birthday as yyyy/MM/dd (or MM/dd without a year), else as written.
QString birthday(const QString& v) {
    QString d = v.trimmed();
    const qsizetype t = d.indexOf(QLatin1Char('T'));
    if (t >= 0) d.truncate(t);
    const bool noYear = d.startsWith(QLatin1String("--"));
    QString digits;
    for (const QChar c : d)
        if (c.isDigit())
            digits += c;
        else if (c != QLatin1Char('-'))
            return v.trimmed();
    if (!noYear && digits.size() == 8)
        return digits.left(4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') +
               digits.mid(6, 2);
    if (noYear && digits.size() == 4) return digits.left(2) + QLatin1Char('/') + digits.mid(2, 2);
    return v.trimmed();
}

// The first entry that is marked preferred, else the first of `wanted`.
const Typed* pick(const std::vector<Typed>& list, const std::function<bool(const Typed&)>& wanted,
                  bool preferMarked) {
    if (preferMarked)
        for (const Typed& t : list)
            if (wanted(t) && t.is("PREF")) return &t;
    for (const Typed& t : list)
        if (wanted(t)) return &t;
    return nullptr;
}

QStringList rowOf(const Card& c) {
    QStringList row;
    row.resize(cColumns);
    row[cFamily] = c.Family;
    row[cGiven] = c.Given;
    for (const auto& r : c.Reading) {
        if (row[cFamilyReading].isEmpty() && row[cGivenReading].isEmpty()) {
            row[cFamilyReading] = r[0];
            row[cGivenReading] = r[1];
        }
    }
    row[cDisplay] =
        !c.Display.isEmpty() ? c.Display : joined({c.Family, c.Given}, QLatin1StringView(" "));
    row[cCompany] = c.Company;
    row[cDepartment] = c.Department;
    row[cTitle] = c.Title;
    auto address = [&](const Typed* a, int postal, int a1, int a2) {
        if (!a) return;
        // post-office box; extended; street; locality; region; code; country
        row[postal] = part(a->Parts, 5);
        row[a1] = part(a->Parts, 4) + part(a->Parts, 3) + part(a->Parts, 2);
        row[a2] = joined({part(a->Parts, 1), part(a->Parts, 0)}, QLatin1StringView(" "));
    };
    auto any = [](const Typed&) { return true; };
    auto home = [](const Typed& t) { return t.is("HOME"); };
    auto work = [](const Typed& t) { return t.is("WORK"); };
    const Typed* main = pick(c.Addresses, any, true);
    if (main && !main->is("PREF")) {
        const Typed* h = pick(c.Addresses, home, false);
        if (h) main = h;
    }
    address(main, cPostal, cAddress1, cAddress2);
    if (main) row[cCountry] = part(main->Parts, 6);
    address(pick(c.Addresses, home, false), cHomePostal, cHomeAddress1, cHomeAddress2);
    address(pick(c.Addresses, work, false), cWorkPostal, cWorkAddress1, cWorkAddress2);

    auto voice = [](const Typed& t) { return !t.is("CELL") && !t.is("FAX"); };
    auto number = [](const Typed* t) { return t ? part(t->Parts, 0) : QString(); };
    row[cPhone] = number(pick(c.Phones, voice, true));
    row[cMobile] = number(pick(
        c.Phones, [](const Typed& t) { return t.is("CELL"); }, true));
    row[cFax] = number(pick(
        c.Phones, [](const Typed& t) { return t.is("FAX"); }, true));
    row[cHomePhone] = number(pick(
        c.Phones, [&](const Typed& t) { return voice(t) && t.is("HOME"); }, false));
    row[cWorkPhone] = number(pick(
        c.Phones, [&](const Typed& t) { return voice(t) && t.is("WORK"); }, false));
    row[cEmail] = number(pick(c.Emails, any, true));
    row[cUrl] = c.Url;
    row[cBirthday] = c.Birthday;
    row[cNote] = c.Note;
    return row;
}

// Splits at `sep` outside double quotes.
std::vector<QByteArrayView> splitOutsideQuotes(QByteArrayView s, char sep) {
    std::vector<QByteArrayView> out;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '"')
            quoted = !quoted;
        else if (s[i] == sep && !quoted) {
            out.push_back(s.sliced(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(s.sliced(start));
    return out;
}

class Reader {
public:
    Reader(TRecordRows& rows, TTextEncoding fileEncoding) : rows_(rows), file_(fileEncoding) {}

    // One logical line (unfolded). False once a limit of record files is
    // passed.
    bool line(QByteArrayView l) {
        if (l.trimmed().isEmpty()) return true;
        // The name part ends at the first colon outside quotes.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (l[i] == '"')
                quoted = !quoted;
            else if (l[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon < 0) return true; // a stray line: no property
        const std::vector<QByteArrayView> head = splitOutsideQuotes(l.first(colon), ';');
        const QByteArrayView rawValue = l.sliced(colon + 1);
        QByteArray name = head[0].trimmed().toByteArray().toUpper();
        const qsizetype dot = name.lastIndexOf('.');
        if (dot >= 0) name = name.mid(dot + 1); // item1.ADR: the group says nothing we use

        if (name == "BEGIN") {
            if (rawValue.trimmed().toByteArray().toUpper() == "VCARD" && depth_++ == 0) {
                card_ = Card();
                cards_ = true;
            }
            return true;
        }
        if (name == "END") {
            if (rawValue.trimmed().toByteArray().toUpper() == "VCARD" && depth_ > 0 &&
                --depth_ == 0)
                return finish();
            return true;
        }
        if (depth_ != 1) return true; // outside a card, or a card inside one (AGENT)

        Typed typed;
        QByteArray charset, encoding;
        QString sortAs;
        for (size_t i = 1; i < head.size(); ++i) {
            const QByteArrayView p = head[i].trimmed();
            const qsizetype eq = p.indexOf('=');
            QByteArray key = (eq < 0 ? QByteArrayView() : p.first(eq)).toByteArray().toUpper();
            QByteArray value = (eq < 0 ? p : p.sliced(eq + 1)).toByteArray();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            if (key == "CHARSET")
                charset = value.toUpper();
            else if (key == "ENCODING")
                encoding = value.toUpper();
            else if (key == "SORT-AS")
                sortAs = QString::fromUtf8(value);
            else if (key == "PREF")
                typed.Types.insert(QStringLiteral("PREF"));
            else if (key.isEmpty() || key == "TYPE") {
                // 2.1 writes the types bare (TEL;CELL;PREF), and the
                // encoding too (QUOTED-PRINTABLE).
                const QByteArray upper = value.toUpper();
                if (key.isEmpty() && (upper == "QUOTED-PRINTABLE" || upper == "BASE64"))
                    encoding = upper;
                for (const QByteArray& t : upper.split(','))
                    if (!t.isEmpty()) typed.Types.insert(QString::fromLatin1(t.trimmed()));
            }
        }
        if (encoding == "BASE64" || encoding == "B") return true; // pictures, sounds

        QByteArrayView bytes = rawValue;
        QByteArray decoded;
        if (encoding == "QUOTED-PRINTABLE" || encoding == "QP") {
            quotedPrintable(rawValue, decoded);
            bytes = decoded;
        }
        const QString value = text(bytes, charset);

        if (name == "VERSION") {
            card_.Version = value.trimmed();
        } else if (name == "N") {
            const QStringList n = components(value);
            card_.Family = part(n, 0);
            card_.Given = joined({part(n, 1), part(n, 2)}, QLatin1StringView(" "));
            if (!sortAs.isEmpty()) {
                const QStringList r = sortAs.split(QLatin1Char(','));
                card_.Reading[2][0] = part(r, 0);
                card_.Reading[2][1] = part(r, 1);
            }
        } else if (name == "FN") {
            card_.Display = part(components(value), 0);
        } else if (name == "X-PHONETIC-LAST-NAME") {
            card_.Reading[0][0] = part(components(value), 0);
        } else if (name == "X-PHONETIC-FIRST-NAME") {
            card_.Reading[0][1] = part(components(value), 0);
        } else if (name == "SOUND" && typed.is("X-IRMC-N")) {
            const QStringList r = components(value);
            card_.Reading[1][0] = part(r, 0);
            card_.Reading[1][1] = part(r, 1);
        } else if (name == "SORT-STRING") {
            card_.Reading[3][0] = part(components(value), 0);
        } else if (name == "ORG") {
            const QStringList o = components(value);
            card_.Company = part(o, 0);
            QStringList units;
            for (qsizetype i = 1; i < o.size(); ++i)
                if (!o[i].trimmed().isEmpty()) units << o[i].trimmed();
            card_.Department = units.join(QLatin1Char(' '));
        } else if (name == "TITLE") {
            card_.Title = part(components(value), 0);
        } else if (name == "URL" && card_.Url.isEmpty()) {
            card_.Url = part(components(value), 0);
        } else if (name == "BDAY") {
            card_.Birthday = birthday(part(components(value), 0));
        } else if (name == "NOTE" && card_.Note.isEmpty()) {
            card_.Note = components(value).join(QLatin1Char(';')).trimmed();
        } else if (name == "ADR" || name == "TEL" || name == "EMAIL") {
            std::vector<Typed>& list = name == "ADR"   ? card_.Addresses
                                       : name == "TEL" ? card_.Phones
                                                       : card_.Emails;
            if (list.size() < kMaxTypedPerCard) {
                typed.Parts = name == "ADR" ? components(value) : QStringList{value};
                if (name != "ADR") {
                    QString v = components(value).join(QLatin1Char(';')).trimmed();
                    // vCard 4.0 may give a number as a URI.
                    if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) v = v.mid(4);
                    if (v.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) v = v.mid(7);
                    typed.Parts = {v};
                }
                list.push_back(std::move(typed));
            }
        }
        return true;
    }

    // A card left open at the end of the file still counts.
    bool end() {
        if (depth_ > 0) {
            depth_ = 0;
            return finish();
        }
        return true;
    }
    bool sawCards() const { return cards_; }
    qsizetype damaged() const { return damaged_; }
    bool version21() const { return depth_ > 0 && card_.Version == QLatin1String("2.1"); }

private:
    // A card without any value gives no row, as a blank line of a CSV
    // file gives none.
    bool finish() {
        for (const QString& v : rowOf(card_))
            if (!rows_.Add(v)) return false;
        return rows_.EndRow();
    }

    // The value in its character set: CHARSET when it says one; else UTF-8,
    // but for 2.1, whose files are often in the phone's own code page, the
    // one the whole file reads as.
    QString text(QByteArrayView bytes, const QByteArray& charset) {
        TTextEncoding e = card_.Version == QLatin1String("2.1") ? file_ : TTextEncoding::Utf8;
        if (charset == "UTF-8" || charset == "UTF8") {
            e = TTextEncoding::Utf8;
        } else if (charset == "SHIFT_JIS" || charset == "SHIFT-JIS" || charset == "SJIS" ||
                   charset == "CP932" || charset == "WINDOWS-31J" || charset == "MS932" ||
                   charset == "X-SJIS") {
            e = TTextEncoding::Cp932;
        } else if (!charset.isEmpty()) {
            QStringDecoder decoder(charset.constData());
            if (decoder.isValid()) {
                QString s = decoder.decode(bytes);
                if (decoder.hasError()) ++damaged_;
                return s;
            }
        }
        damaged_ += CountDamaged(bytes, e);
        return DecodeText(bytes, e);
    }

    TRecordRows& rows_;
    TTextEncoding file_;
    Card card_;
    int depth_ = 0;
    bool cards_ = false;
    qsizetype damaged_ = 0;
};

} // namespace

const QStringList& VCardColumns() {
    static const QStringList columns = {
        QStringLiteral("姓"),          QStringLiteral("名"),
        QStringLiteral("姓よみ"),      QStringLiteral("名よみ"),
        QStringLiteral("表示名"),      QStringLiteral("会社"),
        QStringLiteral("部署"),        QStringLiteral("役職"),
        QStringLiteral("郵便番号"),    QStringLiteral("住所1"),
        QStringLiteral("住所2"),       QStringLiteral("国"),
        QStringLiteral("電話"),        QStringLiteral("携帯"),
        QStringLiteral("FAX"),         QStringLiteral("メール"),
        QStringLiteral("URL"),         QStringLiteral("自宅郵便番号"),
        QStringLiteral("自宅住所1"),   QStringLiteral("自宅住所2"),
        QStringLiteral("自宅電話"),    QStringLiteral("勤務先郵便番号"),
        QStringLiteral("勤務先住所1"), QStringLiteral("勤務先住所2"),
        QStringLiteral("勤務先電話"),  QStringLiteral("誕生日"),
        QStringLiteral("メモ"),
    };
    static_assert(cColumns == 27);
    return columns;
}

bool ReadVCardRows(const QByteArray& bytes, TRecordRows& rows, QString* error, qsizetype* damaged) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    int bom = 0;
    const TTextEncoding fileEncoding = DetectTextEncoding(bytes, &bom);
    Reader reader(rows, fileEncoding);
    for (const QString& c : VCardColumns())
        rows.Add(c);
    rows.EndRow();

    const QByteArrayView all = QByteArrayView(bytes).sliced(bom);
    const qsizetype n = all.size();
    // Whether the line so far is quoted-printable: its soft line breaks
    // ("=" at the end) join the next line as it stands.
    auto quotedPrintableLine = [](const QByteArray& l) {
        const qsizetype colon = l.indexOf(':');
        return colon > 0 && l.first(colon).toUpper().contains("QUOTED-PRINTABLE");
    };
    QByteArray logical;
    bool have = false;
    for (qsizetype i = 0; i < n;) {
        qsizetype end = i;
        while (end < n && all[end] != '\n' && all[end] != '\r')
            ++end;
        const QByteArrayView physical = all.sliced(i, end - i);
        if (have && logical.endsWith('=') && quotedPrintableLine(logical)) {
            logical.chop(1);
            logical += physical;
        } else if (have && !physical.isEmpty() && (physical[0] == ' ' || physical[0] == '\t')) {
            // A folded line: 3.0 and 4.0 drop the one blank that starts
            // the continuation, 2.1 keeps it.
            logical += reader.version21() ? physical : physical.sliced(1);
        } else {
            if (have && !reader.line(logical)) return fail(rows.Error());
            logical = physical.toByteArray();
            have = true;
        }
        i = end < n && all[end] == '\r' && end + 1 < n && all[end + 1] == '\n' ? end + 2 : end + 1;
    }
    if (have && !reader.line(logical)) return fail(rows.Error());
    if (!reader.end()) return fail(rows.Error());
    if (!reader.sawCards())
        return fail(QStringLiteral("not a vCard file (it holds no BEGIN:VCARD)"));
    if (damaged) *damaged = reader.damaged();
    return true;
}
