#include "document/MonthSeries.h"

#include "document/NamedFiles.h"
#include "objects/Picture.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace months {

namespace {

template <typename Fn>
void forEachObject(const DocumentCore& doc, Fn fn) {
    auto& d = const_cast<DocumentCore&>(doc);
    for (auto& o : d.TopObjectList())
        fn(o.get());
    for (auto& o : d.BackObjectList())
        fn(o.get());
}

// The leading number of a label ("3月" -> 3, the text after it kept apart).
bool splitNumber(const QString& text, int& number, QString& rest) {
    qsizetype digits = 0;
    while (digits < text.size() && digits < 4 && text[digits].isDigit()) ++digits;
    bool ok = false;
    number = text.left(digits).toInt(&ok);
    rest = text.mid(digits);
    return ok;
}

} // namespace

int firstMonthIndex(const DocumentCore& doc) {
    int first = -1;
    forEachObject(doc, [&first](TPriBase* o) {
        const auto* c = dynamic_cast<const TPriCarendar*>(o);
        if (!c || c->Year() < 1 || c->Year() > 9999 || c->Month() < 1 || c->Month() > 12) return;
        const int index = c->Year() * 12 + c->Month() - 1;
        if (first < 0 || index < first) first = index;
    });
    return first;
}

void advance(DocumentCore& doc, int n) {
    if (n <= 0) return;
    const int first = firstMonthIndex(doc);
    forEachObject(doc, [&](TPriBase* o) {
        if (auto* c = dynamic_cast<TPriCarendar*>(o)) {
            if (c->Year() < 1 || c->Year() > 9999 || c->Month() < 1 || c->Month() > 12) return;
            const int index = c->Year() * 12 + c->Month() - 1 + n;
            c->SetYear(index / 12);
            c->SetMonth(index % 12 + 1);
        } else if (auto* f = dynamic_cast<TPriField*>(o)) {
            int number = 0;
            QString rest;
            if (!splitNumber(f->CategoryName(), number, rest)) return;
            if (f->CategoryNum() == TPriField::kMonthCategory && number >= 1 && number <= 12) {
                f->SetCategoryName(QString::number((number - 1 + n) % 12 + 1) + rest);
            } else if (f->CategoryNum() == TPriField::kYearCategory && first >= 0) {
                // The years crossed between the first month and this page's.
                const int years = (first + n) / 12 - first / 12;
                if (number <= 9999 - years) f->SetCategoryName(QString::number(number + years) + rest);
            }
        }
    });
}

QString pictureFile(const TPriImage& picture, int n, const QString& documentPath) {
    if (!picture.MonthlyCheck() || n < 0) return {};
    if (n < picture.MonthlyPictures().size())
        return namedfiles::resolve(picture.MonthlyPictures()[n], documentPath);
    if (picture.MonthlyFolder().isEmpty()) return {};
    const QDir folder(namedfiles::resolve(picture.MonthlyFolder(), documentPath));
    static const QRegularExpression numbered(QStringLiteral("(\\d+)$"));
    QStringList candidates;
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name)) {
        TImageType type;
        if (!picture::typeFromExtension(f.fileName(), type)) continue;
        const QRegularExpressionMatch m = numbered.match(f.completeBaseName());
        if (m.hasMatch() && m.captured(1).size() <= 4 && m.captured(1).toInt() == n + 1)
            candidates << f.filePath();
    }
    // Sorted by name, so "01.jpg" and "1.png" side by side give the same
    // answer on every run.
    return candidates.isEmpty() ? QString() : candidates.first();
}

QStringList filesToAllow(const DocumentCore& doc, int count) {
    QStringList out;
    auto add = [&](const QString& path) {
        if (!path.isEmpty() && !doc.MayReadNamed(path) && !out.contains(path)) out << path;
    };
    forEachObject(doc, [&](TPriBase* o) {
        const auto* p = dynamic_cast<const TPriImage*>(o);
        if (!p || !p->MonthlyCheck()) return;
        const QString base = doc.TempLatePath();
        // The folder is asked about as a whole, not each picture in it.
        const int listed = int(std::min<qsizetype>(count, p->MonthlyPictures().size()));
        for (int n = 0; n < listed; ++n) add(pictureFile(*p, n, base));
        if (count > listed && !p->MonthlyFolder().isEmpty())
            add(namedfiles::resolve(p->MonthlyFolder(), base));
    });
    return out;
}

bool checkPictures(const DocumentCore& doc, int count, QString* why) {
    bool ok = true;
    forEachObject(doc, [&](TPriBase* o) {
        const auto* p = dynamic_cast<const TPriImage*>(o);
        if (!ok || !p || !p->MonthlyCheck()) return;
        for (int n = 0; n < count && ok; ++n) {
            const QString file = pictureFile(*p, n, doc.TempLatePath());
            if (file.isEmpty()) continue;
            TImageType type;
            const QFileInfo info(file);
            if (!doc.MayReadNamed(file)) {
                ok = false;
                if (why)
                    *why = QStringLiteral("the picture %1 lies outside the document's folder and "
                                          "the user's picture folders; it is read only when "
                                          "allowed")
                               .arg(file);
            } else if (!picture::typeFromExtension(file, type)) {
                ok = false;
                if (why) *why = QStringLiteral("%1 is not a picture file").arg(file);
            } else if (!info.isFile() || !info.isReadable()) {
                ok = false;
                if (why) *why = QStringLiteral("the picture %1 cannot be read").arg(file);
            }
        }
    });
    return ok;
}

std::unique_ptr<DocumentCore> page(const DocumentCore& doc, int n) {
    auto copy = doc.PageCopy();
    advance(*copy, n);
    {
        forEachObject(*copy, [n, &doc](TPriBase* o) {
            auto* p = dynamic_cast<TPriImage*>(o);
            if (!p || !p->MonthlyCheck()) return;
            const QString file = pictureFile(*p, n, doc.TempLatePath());
            if (file.isEmpty()) return;
            if (!doc.MayReadNamed(file))
                throw Exception(QStringLiteral("the picture %1 lies outside the document's folder "
                                               "and the user's picture folders; it is read only "
                                               "when allowed")
                                    .arg(file));
            bool loaded = false;
            try {
                loaded = p->LoadPictureFile(file);
            } catch (const Exception& e) {
                throw Exception(
                    QStringLiteral("the picture %1 cannot be read: %2").arg(file, e.message()));
            }
            if (!loaded) throw Exception(QStringLiteral("the picture %1 cannot be read").arg(file));
            // The listed picture replaces the object's own one as it is.
            p->ResetEdits();
        });
    }
    // Texts that changed are laid out again at the copy's scale.
    const QSize canvas = copy->CanvasSize();
    copy->FitToView(0, 0, canvas.width(), canvas.height());
    copy->SetVisibleRect(0, 0, copy->CanvasSize().width(), copy->CanvasSize().height());
    return copy;
}

} // namespace months
