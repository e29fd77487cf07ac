#include "prtpack/PaperNewSetting.h"

#include "platform/Exception.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"

#include <QMessageBox>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <climits>
#include <cmath>

namespace {

struct BuiltInPaper {
    const char* name;
    int w, h;
};

// The papers offered when the printer names none, portrait, 0.1 mm.
constexpr BuiltInPaper kBuiltIn[] = {
    {"A4", 2100, 2970},   {"A5", 1480, 2100},       {"B4", 2500, 3500},
    {"B5", 1820, 2570},   {"Letters", 2159, 2794},  {"はがき", 1000, 1480},
    {"L判", 890, 1270},   {"2L判", 1270, 1780},     {"6P", 2030, 2540},
    {"ユーザー定義サイズ", 2100, 2970},
};

int truncToward0(double v) {
    return int(std::trunc(v));
}

} // namespace

TNewTempLateDlg::TNewTempLateDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      PBox_Main(*this) {
    setObjectName(QStringLiteral("TNewTempLateDlg"));
    setWindowTitle(QStringLiteral("新規テンプレート作成"));
    temp_.SetPaperVec(1);
    temp_.SetScreenVec(1);
    temp_.SetXCount(1);
    temp_.SetYCount(1);

    // Lengths: digits and one point.
    lengths_.setRegularExpression(QRegularExpression(QStringLiteral("[0-9]{0,5}(\\.[0-9]{0,6})?")));

    // First page: the sheet.
    p1Title_.setText(QStringLiteral("用紙サイズを選択して下さい"));
    sizeGroup_.setTitle(QStringLiteral("用紙サイズ"));
    ComboBox1.setObjectName(QStringLiteral("ComboBox1"));
    Edit1_Long.setObjectName(QStringLiteral("Edit1_Long"));
    Edit1_Side.setObjectName(QStringLiteral("Edit1_Side"));
    longLabel_.setText(QStringLiteral("縦"));
    sideLabel_.setText(QStringLiteral("横"));
    sizeGrid_.addWidget(&ComboBox1, 0, 0, 1, 3);
    sizeGrid_.addWidget(&longLabel_, 1, 0);
    sizeGrid_.addWidget(&Edit1_Long, 1, 1);
    sizeGrid_.addWidget(&units_[0], 1, 2);
    sizeGrid_.addWidget(&sideLabel_, 2, 0);
    sizeGrid_.addWidget(&Edit1_Side, 2, 1);
    sizeGrid_.addWidget(&units_[1], 2, 2);
    sizeGroup_.setLayout(&sizeGrid_);
    vecBox_.setTitle(QStringLiteral("用紙方向"));
    portrait_.setText(QStringLiteral("縦"));
    landscape_.setText(QStringLiteral("横"));
    portrait_.setObjectName(QStringLiteral("Radio_Portrait"));
    landscape_.setObjectName(QStringLiteral("Radio_Landscape"));
    vecGroup_.addButton(&portrait_, 0);
    vecGroup_.addButton(&landscape_, 1);
    portrait_.setChecked(true);
    vecRow_.addWidget(&portrait_);
    vecRow_.addWidget(&landscape_);
    vecBox_.setLayout(&vecRow_);
    Button_Printer.setText(QStringLiteral("プリンタ設定"));
    Button_Printer.setObjectName(QStringLiteral("Button_Printer"));
    Button_Printer.setAutoDefault(false);
    p1_.addWidget(&p1Title_);
    p1_.addWidget(&sizeGroup_);
    p1_.addWidget(&vecBox_);
    p1_.addWidget(&Button_Printer, 0, Qt::AlignLeft);
    p1_.addStretch(1);
    page1_.setLayout(&p1_);

    // Second page: the grid.
    p2Title_.setText(QStringLiteral("配置するオブジェクトの個数を選択してください"));
    countGroup_.setTitle(QStringLiteral("個数"));
    rowsLabel_.setText(QStringLiteral("縦"));
    colsLabel_.setText(QStringLiteral("横"));
    rowsUnit_.setText(QStringLiteral("個"));
    colsUnit_.setText(QStringLiteral("個"));
    SpinEdit2_LongCount.setObjectName(QStringLiteral("SpinEdit2_LongCount"));
    SpinEdit2_SideCount.setObjectName(QStringLiteral("SpinEdit2_SideCount"));
    for (QSpinBox* b : {&SpinEdit2_LongCount, &SpinEdit2_SideCount}) {
        b->setRange(1, 100);
        b->setValue(1);
        connect(b, &QSpinBox::valueChanged, this, [this] { CountChange(); });
    }
    countGrid_.addWidget(&rowsLabel_, 0, 0);
    countGrid_.addWidget(&SpinEdit2_LongCount, 0, 1);
    countGrid_.addWidget(&rowsUnit_, 0, 2);
    countGrid_.addWidget(&colsLabel_, 1, 0);
    countGrid_.addWidget(&SpinEdit2_SideCount, 1, 1);
    countGrid_.addWidget(&colsUnit_, 1, 2);
    countGroup_.setLayout(&countGrid_);
    struct Box {
        QGroupBox* group;
        QGridLayout* grid;
        const char* title;
        QLabel* l1;
        const char* t1;
        QLineEdit* e1;
        const char* n1;
        QLabel* l2;
        const char* t2;
        QLineEdit* e2;
        const char* n2;
    } boxes[] = {
        {&objGroup_, &objGrid_, "オブジェクトサイズ", &objLongLabel_, "縦サイズ", &Edit2_ObjLongSize,
         "Edit2_ObjLongSize", &objSideLabel_, "横サイズ", &Edit2_ObjSideSize, "Edit2_ObjSideSize"},
        {&spaceGroup_, &spaceGrid_, "オブジェクト同士の間隔", &spLongLabel_, "縦間隔",
         &Edit2_ObjLongSpace, "Edit2_ObjLongSpace", &spSideLabel_, "横間隔", &Edit2_ObjSideSpace,
         "Edit2_ObjSideSpace"},
        {&marginGroup_, &marginGrid_, "用紙余白", &topLabel_, "上余白", &Edit2_TopSpace,
         "Edit2_TopSpace", &leftLabel_, "左余白", &Edit2_LeftSpace, "Edit2_LeftSpace"},
    };
    p2_.addWidget(&p2Title_);
    p2_.addWidget(&countGroup_);
    int unit = 2;
    for (const Box& b : boxes) {
        b.group->setTitle(QString::fromUtf8(b.title));
        b.l1->setText(QString::fromUtf8(b.t1));
        b.l2->setText(QString::fromUtf8(b.t2));
        b.e1->setObjectName(QString::fromLatin1(b.n1));
        b.e2->setObjectName(QString::fromLatin1(b.n2));
        b.grid->addWidget(b.l1, 0, 0);
        b.grid->addWidget(b.e1, 0, 1);
        b.grid->addWidget(&units_[size_t(unit++)], 0, 2);
        b.grid->addWidget(b.l2, 1, 0);
        b.grid->addWidget(b.e2, 1, 1);
        b.grid->addWidget(&units_[size_t(unit++)], 1, 2);
        b.group->setLayout(b.grid);
        p2_.addWidget(b.group);
    }
    page2_.setLayout(&p2_);
    for (QLineEdit* e : {&Edit1_Long, &Edit1_Side, &Edit2_ObjLongSize, &Edit2_ObjSideSize,
                         &Edit2_ObjLongSpace, &Edit2_ObjSideSpace, &Edit2_TopSpace,
                         &Edit2_LeftSpace}) {
        e->setValidator(&lengths_);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { correct(*e); });
        connect(e, &QLineEdit::textEdited, this, [this] { PBox_Main.update(); });
    }
    for (QLabel& u : units_)
        u.setText(QStringLiteral("mm"));

    // Last page.
    done1_.setText(QStringLiteral("用紙設定が完了しました"));
    done2_.setText(QStringLiteral("よろしければ下部にある "));
    done3_.setText(QStringLiteral("\"完了\" ボタンを押してください"));
    p3_.addWidget(&done1_);
    p3_.addWidget(&done2_);
    p3_.addWidget(&done3_);
    p3_.addStretch(1);
    page3_.setLayout(&p3_);

    pages_.addWidget(&page1_);
    pages_.addWidget(&page2_);
    pages_.addWidget(&page3_);
    pages_.setFixedWidth(330);
    PBox_Main.setObjectName(QStringLiteral("PBox_Main"));
    PBox_Main.setFrameShape(QFrame::Panel);
    PBox_Main.setFrameShadow(QFrame::Sunken);
    PBox_Main.setMinimumSize(280, 380);
    body_.addWidget(&pages_);
    body_.addWidget(&PBox_Main, 1);
    root_.addLayout(&body_, 1);
    Btn_Before.setText(QStringLiteral("< 前へ戻る"));
    Btn_Next.setText(QStringLiteral("次に進む >"));
    Btn_Cancel.setText(QStringLiteral("キャンセル"));
    Button_Inch.setText(QStringLiteral("mm"));
    Btn_Before.setObjectName(QStringLiteral("Btn_Before"));
    Btn_Next.setObjectName(QStringLiteral("Btn_Next"));
    Btn_Cancel.setObjectName(QStringLiteral("Btn_Cancel"));
    Button_Inch.setObjectName(QStringLiteral("Button_Inch"));
    for (QPushButton* b : {&Btn_Before, &Btn_Next, &Btn_Cancel, &Button_Inch})
        b->setAutoDefault(false);
    buttons_.addWidget(&Button_Inch);
    buttons_.addStretch(1);
    buttons_.addWidget(&Btn_Before);
    buttons_.addWidget(&Btn_Next);
    buttons_.addWidget(&Btn_Cancel);
    root_.addLayout(&buttons_);
    setLayout(&root_);

    connect(&ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(&vecGroup_, &QButtonGroup::idClicked, this, [this] { Radio_PaperVecClick(); });
    connect(&Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(); });
    connect(&Btn_Before, &QPushButton::clicked, this, [this] { Btn_BeforeClick(); });
    connect(&Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(&Button_Inch, &QPushButton::clicked, this, [this] { Button_InchClick(); });
    connect(&Button_Printer, &QPushButton::clicked, this, [this] {
        TQzPrinterSetupDialog setup(this);
        if (!setup.Execute()) return;
        QzPrinter().Refresh();
        fillPaperList();
        ComboBox1Change();
    });

    fillPaperList();
    ComboBox1.setCurrentIndex(0);
    const QSize s = listSize();
    Edit1_Long.setText(ToText(s.height()));
    Edit1_Side.setText(ToText(s.width()));
    Edit1_Long.setEnabled(false);
    Edit1_Side.setEnabled(false);
    pages_.setCurrentIndex(0);
    arrangeButtons();
    resize(629, 488);
}

TNewTempLateDlg::~TNewTempLateDlg() = default;

void TNewTempLateDlg::fillPaperList() {
    ComboBox1.clear();
    sizes_.clear();
    try {
        if (const TPrinterDevice* d = QzPrinter().Current()) {
            for (const TPaperEntry& e : d->papers()) {
                ComboBox1.addItem(e.Name.left(64));
                sizes_.push_back(e.Size);
            }
        }
    } catch (const Exception&) {
        ComboBox1.clear();
        sizes_.clear();
    }
    if (sizes_.empty()) {
        for (const BuiltInPaper& p : kBuiltIn) {
            ComboBox1.addItem(QString::fromUtf8(p.name));
            sizes_.push_back(QSize(p.w, p.h));
        }
    }
}

bool TNewTempLateDlg::IsCustomPaper(const QString& name) {
    for (const char* prefix : {"カスタム", "ｶｽﾀﾑ", "ﾕｰｻﾞ", "ﾕｰｻﾞｰ", "ユーザ", "ユーザー"})
        if (name.startsWith(QString::fromUtf8(prefix))) return true;
    return false;
}

bool TNewTempLateDlg::custom() const {
    return IsCustomPaper(ComboBox1.currentText());
}

QSize TNewTempLateDlg::listSize() const {
    const int i = ComboBox1.currentIndex();
    return i >= 0 && i < int(sizes_.size()) ? sizes_[size_t(i)] : QSize();
}

QString TNewTempLateDlg::ToText(int v) const {
    if (inches_) return QString::asprintf("%.2f", v / 254.0);
    return QString::asprintf("%s%d.%d", v < 0 ? "-" : "", std::abs(v) / 10, std::abs(v) % 10);
}

int TNewTempLateDlg::FromText(const QString& text) const {
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok || !std::isfinite(n)) return 0;
    return truncToward0(n * (inches_ ? 254 : 10));
}

void TNewTempLateDlg::correct(QLineEdit& box) {
    if (box.text().isEmpty()) box.setText(QStringLiteral("0"));
    const int v = FromText(box.text());
    // One limit for every length box, written in the box's own unit.
    if (v > kMaxLength) box.setText(ToText(kMaxLength));
    else if (v < 0) box.setText(QStringLiteral("0"));
    PBox_Main.update();
}

std::array<QLineEdit*, 6> TNewTempLateDlg::gridBoxes() {
    return {&Edit2_ObjLongSize, &Edit2_ObjSideSize, &Edit2_ObjLongSpace,
            &Edit2_ObjSideSpace, &Edit2_TopSpace,    &Edit2_LeftSpace};
}

void TNewTempLateDlg::ComboBox1Change() {
    const QSize s = listSize();
    Edit1_Long.setText(ToText(landscape() ? s.width() : s.height()));
    Edit1_Side.setText(ToText(landscape() ? s.height() : s.width()));
    Edit1_Long.setEnabled(custom());
    Edit1_Side.setEnabled(custom());
    PBox_Main.update();
}

void TNewTempLateDlg::Radio_PaperVecClick() {
    const QString l = Edit1_Long.text();
    Edit1_Long.setText(Edit1_Side.text());
    Edit1_Side.setText(l);
    PBox_Main.update();
}

void TNewTempLateDlg::fillSecondPage(bool landscapeLayout) {
    const TPriPaper& p = temp_;
    const QSignalBlocker a(SpinEdit2_LongCount), b(SpinEdit2_SideCount);
    if (landscapeLayout) {
        SpinEdit2_LongCount.setValue(p.XCount());
        SpinEdit2_SideCount.setValue(p.YCount());
        Edit2_ObjLongSize.setText(ToText(p.XObjSize()));
        Edit2_ObjSideSize.setText(ToText(p.YObjSize()));
        Edit2_ObjLongSpace.setText(ToText(p.XSpace()));
        Edit2_ObjSideSpace.setText(ToText(p.YSpace()));
        Edit2_TopSpace.setText(ToText(p.LeftSpace()));
        Edit2_LeftSpace.setText(ToText(p.TopSpace()));
    } else {
        SpinEdit2_LongCount.setValue(p.YCount());
        SpinEdit2_SideCount.setValue(p.XCount());
        Edit2_ObjLongSize.setText(ToText(p.YObjSize()));
        Edit2_ObjSideSize.setText(ToText(p.XObjSize()));
        Edit2_ObjLongSpace.setText(ToText(p.YSpace()));
        Edit2_ObjSideSpace.setText(ToText(p.XSpace()));
        Edit2_TopSpace.setText(ToText(p.TopSpace()));
        Edit2_LeftSpace.setText(ToText(p.LeftSpace()));
    }
    CountChange();
}

void TNewTempLateDlg::CountChange() {
    const bool single = SpinEdit2_LongCount.value() == 1 && SpinEdit2_SideCount.value() == 1;
    for (QLineEdit* e : gridBoxes())
        e->setEnabled(!single);
    if (single)
        for (QLineEdit* e : {&Edit2_ObjLongSpace, &Edit2_ObjSideSpace, &Edit2_TopSpace,
                             &Edit2_LeftSpace})
            e->setText(QStringLiteral("0"));
    PBox_Main.update();
}

void TNewTempLateDlg::SetMode(TTempMode m) {
    mode_ = m;
    if (m == tmChange) {
        const TPriPaper& p = temp_;
        const bool single = p.XCount() == 1 && p.YCount() == 1;
        (p.PaperVec() == 1 ? portrait_ : landscape_).setChecked(true);
        Edit1_Long.setText(ToText(p.PaperVec() == 1 ? p.YSize() : p.XSize()));
        Edit1_Side.setText(ToText(p.PaperVec() == 1 ? p.XSize() : p.YSize()));
        fillSecondPage(p.PaperVec() == 0 && single);
        pages_.setCurrentIndex(1);
    }
    arrangeButtons();
}

void TNewTempLateDlg::Btn_NextClick() {
    const int page = pages_.currentIndex();
    if (page == 0) {
        for (QLineEdit* e : {&Edit1_Long, &Edit1_Side})
            correct(*e);
        const QSize s = listSize();
        int w = 0, h = 0;
        if (custom()) {
            w = FromText(landscape() ? Edit1_Long.text() : Edit1_Side.text());
            h = FromText(landscape() ? Edit1_Side.text() : Edit1_Long.text());
        } else {
            w = s.width();
            h = s.height();
        }
        temp_.SetPaperVec(landscape() ? 0 : 1);
        temp_.SetXSize(w);
        temp_.SetXObjSize(w);
        temp_.SetYSize(h);
        temp_.SetYObjSize(h);
        pages_.setCurrentIndex(1);
        fillSecondPage(landscape());
    } else if (page == 1) {
        for (QLineEdit* e : gridBoxes())
            correct(*e);
        // A layout that runs off the sheet would print cut: the user is
        // told which way and by how much, and keeps what they typed.
        if (const QString overflow = Overflow(); !overflow.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("用紙設定"), overflow,
                            QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("LayoutDoesNotFit"));
            box.exec();
            return;
        }
        const int rows = SpinEdit2_LongCount.value(), columns = SpinEdit2_SideCount.value();
        temp_.SetScreenVec(landscape() ? 0 : 1);
        temp_.SetXCount(columns);
        temp_.SetYCount(rows);
        const bool fromList = !custom() && rows == 1 && columns == 1 && mode_ == tmNew;
        temp_.SetXObjSize(fromList ? listSize().width() : FromText(Edit2_ObjSideSize.text()));
        temp_.SetYObjSize(fromList ? listSize().height() : FromText(Edit2_ObjLongSize.text()));
        temp_.SetXSpace(FromText(Edit2_ObjSideSpace.text()));
        temp_.SetYSpace(FromText(Edit2_ObjLongSpace.text()));
        temp_.SetTopSpace(FromText(Edit2_TopSpace.text()));
        temp_.SetLeftSpace(FromText(Edit2_LeftSpace.text()));
        pages_.setCurrentIndex(2);
    } else {
        accept();
        return;
    }
    arrangeButtons();
    PBox_Main.update();
}

void TNewTempLateDlg::Btn_BeforeClick() {
    const int page = pages_.currentIndex();
    if (page > 0 && !(mode_ == tmChange && page == 1)) pages_.setCurrentIndex(page - 1);
    arrangeButtons();
    PBox_Main.update();
}

void TNewTempLateDlg::arrangeButtons() {
    const int page = pages_.currentIndex();
    Btn_Next.setText(page == 2 ? QStringLiteral("完了") : page == 1 ? QStringLiteral("次へ進む >")
                                                                   : QStringLiteral("次に進む >"));
    const bool back = page == 2 || (page == 1 && mode_ == tmNew);
    Btn_Before.setVisible(back);
    Btn_Before.setEnabled(back);
}

void TNewTempLateDlg::Button_InchClick() {
    std::vector<QLineEdit*> boxes{&Edit1_Long, &Edit1_Side};
    if (pages_.currentIndex() > 0)
        for (QLineEdit* e : gridBoxes())
            boxes.push_back(e);
    for (QLineEdit* e : boxes) {
        const double n = e->text().toDouble();
        e->setText(inches_ ? QString::number(truncToward0(n * 254 / 10))
                           : QString::asprintf("%.2f", n * 10 / 254));
    }
    inches_ = !inches_;
    Button_Inch.setText(inches_ ? QStringLiteral("Inch") : QStringLiteral("mm"));
    for (QLabel& u : units_)
        u.setText(Button_Inch.text());
}

QSize TNewTempLateDlg::GridExtent() const {
    const qint64 rows = SpinEdit2_LongCount.value(), columns = SpinEdit2_SideCount.value();
    const qint64 across = FromText(Edit2_LeftSpace.text()) +
                          columns * FromText(Edit2_ObjSideSize.text()) +
                          (columns - 1) * FromText(Edit2_ObjSideSpace.text());
    const qint64 down = FromText(Edit2_TopSpace.text()) +
                        rows * FromText(Edit2_ObjLongSize.text()) +
                        (rows - 1) * FromText(Edit2_ObjLongSpace.text());
    // A hundred cells of a metre each is the most there can be.
    return QSize(int(std::min<qint64>(across, INT_MAX)), int(std::min<qint64>(down, INT_MAX)));
}

QString TNewTempLateDlg::Overflow() const {
    const int down = FromText(Edit1_Long.text()), across = FromText(Edit1_Side.text());
    const QSize need = GridExtent();
    const QString unit = inches_ ? QStringLiteral("inch") : QStringLiteral("mm");
    QStringList over;
    if (need.height() > down)
        over << QStringLiteral("縦 %1%3 > %2%3").arg(ToText(need.height()), ToText(down), unit);
    if (need.width() > across)
        over << QStringLiteral("横 %1%3 > %2%3").arg(ToText(need.width()), ToText(across), unit);
    if (over.isEmpty()) return {};
    return QStringLiteral("ラベルが用紙に収まりません：") + over.join(QStringLiteral("、")) +
           QStringLiteral("\n個数・サイズ・間隔・余白を見直してください。");
}

void TNewTempLateDlg::PaintPreview(QPainter& p, QRect frame) const {
    if (Edit1_Long.text().isEmpty() || Edit1_Side.text().isEmpty()) return;
    const int a = FromText(Edit1_Long.text()), b = FromText(Edit1_Side.text());
    if (a <= 0 || b <= 0) return;
    const bool grid = pages_.currentIndex() > 0;
    // The whole sheet is shown, and with it cells that run off it: what
    // is drawn is the larger of the two, scaled into the frame.
    const QSize need = grid ? GridExtent() : QSize();
    const double across = std::max(b, need.width()), down = std::max(a, need.height());
    const double room = std::max(1, frame.width() - 10),
                 roomDown = std::max(1, frame.height() - 10);
    const double scale = std::min(room / across, roomDown / down);
    const QPointF origin(frame.left() + (frame.width() - across * scale) / 2,
                         frame.top() + (frame.height() - down * scale) / 2);
    auto at = [&](double x, double y) { return origin + QPointF(x * scale, y * scale); };
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const QRect sheet = QRectF(at(0, 0), at(b, a)).toRect();
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
    if (grid) {
        const int left = FromText(Edit2_LeftSpace.text()), top = FromText(Edit2_TopSpace.text());
        const int gx = FromText(Edit2_ObjSideSpace.text()),
                  gy = FromText(Edit2_ObjLongSpace.text());
        const int w = FromText(Edit2_ObjSideSize.text()), h = FromText(Edit2_ObjLongSize.text());
        for (int r = 0; r < SpinEdit2_LongCount.value(); ++r)
            for (int c = 0; c < SpinEdit2_SideCount.value(); ++c) {
                const double x = left + double(c) * (w + gx), y = top + double(r) * (h + gy);
                // A cell off the sheet is marked, so the preview shows where.
                const bool off = x + w > b || y + h > a;
                p.setBrush(QColor::fromRgb(off ? kOffSheetCell : kCell));
                p.drawRect(QRectF(at(x, y), at(x + w, y + h)).toRect());
            }
    }
    p.restore();
}

void TNewTempLateDlg::Preview::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    owner_.PaintPreview(p, contentsRect());
}
