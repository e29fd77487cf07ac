#include "printing/CardPaperList.h"

#include "platform/Cp932.h"
#include "platform/Limits.h"
#include "platform/OutputFile.h"

#include <cstdlib>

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
        // The same limits as a document's paper: a sheet of kilometres or a
        // million cells would be drawn, and printed, before anyone noticed.
        const bool count = property == TPriPaper::pXCount || property == TPriPaper::pYCount;
        if (property >= TPriPaper::pXSize &&
            value > (count ? limits::kMaxCellsPerSheet : limits::kMaxPaperSide))
            throw ECardPaperList(
                count ? QStringLiteral(
                            "%1 行目の %2 番目の項目 \"%3\" が面数の上限 %4 を超えています")
                            .arg(lineNumber)
                            .arg(i + 1)
                            .arg(f[i])
                            .arg(limits::kMaxCellsPerSheet)
                      : QStringLiteral("%1 行目の %2 番目の項目 \"%3\" が長さの上限 %4 "
                                       "(0.1 mm 単位) を超えています")
                            .arg(lineNumber)
                            .arg(i + 1)
                            .arg(f[i])
                            .arg(limits::kMaxPaperSide));
    }
    if (int64_t(p.XCount()) * p.YCount() > limits::kMaxCellsPerSheet)
        throw ECardPaperList(
            QStringLiteral("%1 行目の用紙は %2 × %3 面で、1 枚の面数の上限 %4 を超えています")
                .arg(lineNumber)
                .arg(p.XCount())
                .arg(p.YCount())
                .arg(limits::kMaxCellsPerSheet));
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
    // A card paper list is a few hundred lines; anything far larger is not
    // one, and a pipe or a device in its place is never waited on.
    QByteArray bytes;
    QString why;
    switch (limits::readRegularFile(fileName, limits::kMaxDataFileBytes, bytes, &why)) {
    case limits::FileProblem::None:
        return parse(bytes);
    case limits::FileProblem::Missing:
        throw ECardPaperList(QStringLiteral("用紙リスト %1 がありません").arg(fileName));
    case limits::FileProblem::NotRegular:
        throw ECardPaperList(
            QStringLiteral("用紙リスト %1 は通常のファイルではありません").arg(fileName));
    case limits::FileProblem::TooLarge:
        throw ECardPaperList(QStringLiteral("用紙リスト %1 が大きすぎます (上限 %2 MiB)")
                                 .arg(fileName)
                                 .arg(limits::kMaxDataFileBytes >> 20));
    case limits::FileProblem::Unreadable:
        break;
    }
    throw ECardPaperList(QStringLiteral("用紙リスト %1 を読めません: %2").arg(fileName, why));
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
    // A sheet at its maker's figures turns at those figures, and its tenths
    // follow from them: rounded margins turned again would stray by the
    // rounding of every pitch in the row.
    if (a.Exact()) p.SetExact(TPriPaper::TurnExact(*a.Exact(), a.XCount(), a.YCount(), toPortrait));
    return p;
}

} // namespace

TPriPaper turnToPortrait(const TPriPaper& a) { return turned(a, true); }

TPriPaper turnToLandscape(const TPriPaper& a) { return turned(a, false); }

QString userMaker() {
    return QStringLiteral("ユーザー定義");
}

namespace {

QString tenths(int v) {
    return QStringLiteral("%1%2.%3")
        .arg(v < 0 ? QStringLiteral("-") : QString())
        .arg(std::abs(v) / 10)
        .arg(std::abs(v) % 10);
}

} // namespace

QString layoutName(const TPriPaper& p) {
    const bool portrait = p.PaperVec() != 0;
    const int width = portrait ? p.XSize() : p.YSize(), height = portrait ? p.YSize() : p.XSize();
    return QStringLiteral("%1×%2面 %3×%4mm (用紙 %5×%6mm)")
        .arg(p.XCount())
        .arg(p.YCount())
        .arg(tenths(p.XObjSize()), tenths(p.YObjSize()), tenths(width), tenths(height));
}

QByteArray lineOf(const QString& maker, const QString& name, const TPriPaper& paper) {
    const TPriPaper p = paper.PaperVec() != 0 ? turnToLandscape(paper) : paper;
    QStringList fields{maker, name, QString::number(p.CateGoryNum())};
    for (int property = TPriPaper::pPaperVec; property <= TPriPaper::pYObjSize; ++property)
        fields << QString::number(p.Get(property));
    // A comma ends a field: none may be in a name.
    for (int i = 0; i < 2; ++i)
        fields[i].replace(QLatin1Char(','), QChar(0xFF0C));
    return cp932::encode(fields.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
}

bool sameLayout(const TPriPaper& a, const TPriPaper& b) {
    for (int property = TPriPaper::pPaperVec; property <= TPriPaper::pYObjSize; ++property)
        if (property != TPriPaper::pScreenVec && a.Get(property) != b.Get(property)) return false;
    return true;
}

void addUserLayout(const QString& fileName, const TPriPaper& paper) {
    QByteArray bytes;
    QString why;
    switch (limits::readRegularFile(fileName, limits::kMaxDataFileBytes, bytes, &why)) {
    case limits::FileProblem::Missing:
        bytes.clear();
        break;
    case limits::FileProblem::None: {
        // Anything but a list of papers is not ours to write over.
        const TCardPaperList list = parse(bytes);
        const TPriPaper asListed = paper.PaperVec() != 0 ? turnToLandscape(paper) : paper;
        for (const TPaperUnit& unit : list.Units)
            for (const TPriPaper& p : unit.Papers)
                if (unit.Maker == userMaker() && sameLayout(p, asListed)) return;
        if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += "\r\n";
        break;
    }
    default:
        (void)load(fileName); // says why in the list's own words
        throw ECardPaperList(QStringLiteral("用紙リスト %1 を読めません").arg(fileName));
    }
    bytes += lineOf(userMaker(), layoutName(paper), paper);
    if (!writeOutputFile(fileName, bytes, &why))
        throw ECardPaperList(QStringLiteral("用紙リスト %1 を書けません: %2").arg(fileName, why));
}

} // namespace cardpaper
