#include "printing/CardPaperList.h"

#include "platform/Cp932.h"
#include "platform/Limits.h"

#include <QFile>

namespace cardpaper {

QStringList splitLine(const QString& line) {
    QStringList fields;
    QString current;
    for (const QChar ch : line) {
        if (ch == QLatin1Char(',')) {
            fields << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.isEmpty()) fields << current;
    return fields;
}

namespace {

constexpr int kFields = 17;

TPriPaper paperOf(const QStringList& f, int lineNumber) {
    TPriPaper p;
    for (int i = 2; i < kFields; ++i) {
        bool ok = false;
        const int value = f[i].trimmed().toInt(&ok);
        if (!ok)
            throw ECardPaperList(
                QStringLiteral("%1 行目の %2 番目の項目 \"%3\" が数値ではありません")
                    .arg(lineNumber)
                    .arg(i + 1)
                    .arg(f[i]));
        // Fields 3 to 17 are the paper's properties from the category on;
        // the sub-category is not in the file.
        const int property = i == 2 ? int(TPriPaper::pCateGoryNum) : i - 1;
        p.Set(property, value);
        const bool flag = property == TPriPaper::pPaperVec || property == TPriPaper::pScreenVec;
        if ((flag && value != 0 && value != 1) || (property >= TPriPaper::pXSize && value < 0))
            throw ECardPaperList(
                QStringLiteral("%1 行目の %2 番目の項目 \"%3\" が用紙の値として正しくありません")
                    .arg(lineNumber)
                    .arg(i + 1)
                    .arg(f[i]));
    }
    return p;
}

} // namespace

TCardPaperList parse(const QByteArray& bytes) {
    TCardPaperList list;
    const QString text = cp932::decode(bytes);
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList f = splitLine(line.toString());
        if (f.size() != kFields) continue;
        TPriPaper paper = paperOf(f, lineNumber);
        if (list.Units.empty() || list.Units.back().Maker != f[0])
            list.Units.push_back(TPaperUnit{f[0], {}, {}});
        list.Units.back().Names << f[1];
        list.Units.back().Papers.push_back(paper);
    }
    return list;
}

TCardPaperList load(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists())
        throw ECardPaperList(QStringLiteral("用紙リスト %1 がありません").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ECardPaperList(
            QStringLiteral("用紙リスト %1 を読めません: %2").arg(fileName, file.errorString()));
    // A card paper list is a few hundred lines; anything far larger is not one.
    if (file.size() > limits::kMaxDataFileBytes)
        throw ECardPaperList(QStringLiteral("用紙リスト %1 が大きすぎます").arg(fileName));
    return parse(file.readAll());
}

namespace {

// A quarter turn of the sheet: counts, cell sizes and gaps change axes, and
// each margin moves on by one side, the way the sheet turns.
TPriPaper turned(const TPriPaper& a, bool toPortrait) {
    TPriPaper p;
    p.Assign(a);
    p.SetPaperVec(toPortrait ? 1 : 0);
    p.SetScreenVec(toPortrait ? 0 : 1);
    if (toPortrait) {
        p.SetLeftSpace(a.BottomSpace());
        p.SetTopSpace(a.LeftSpace());
        p.SetRightSpace(a.TopSpace());
        p.SetBottomSpace(a.RightSpace());
    } else {
        p.SetBottomSpace(a.LeftSpace());
        p.SetLeftSpace(a.TopSpace());
        p.SetTopSpace(a.RightSpace());
        p.SetRightSpace(a.BottomSpace());
    }
    p.SetXSpace(a.YSpace());
    p.SetYSpace(a.XSpace());
    p.SetXCount(a.YCount());
    p.SetYCount(a.XCount());
    p.SetXObjSize(a.YObjSize());
    p.SetYObjSize(a.XObjSize());
    return p;
}

} // namespace

TPriPaper turnToPortrait(const TPriPaper& a) { return turned(a, true); }

TPriPaper turnToLandscape(const TPriPaper& a) { return turned(a, false); }

} // namespace cardpaper
