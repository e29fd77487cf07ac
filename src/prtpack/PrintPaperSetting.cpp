#include "prtpack/PrintPaperSetting.h"

#include "modules/common/FormParts.h"
#include "printing/GlabelsCatalogue.h"

#include <QFileInfo>
#include <QPainter>

TPrintPaperSetDlg::TPrintPaperSetDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      PBox_Main(*this), ok_(QStringLiteral("OK")), cancel_(QStringLiteral("キャンセル")) {
    setObjectName(QStringLiteral("TPrintPaperSetDlg"));
    setWindowTitle(QStringLiteral("印刷用紙選択"));
    setLayout(&root_);
    group_.setTitle(QStringLiteral("名刺用紙選択"));
    makerLabel_.setText(QStringLiteral("メーカー名"));
    paperLabel_.setText(QStringLiteral("用紙品番"));
    ComboBox_Maker.setObjectName(QStringLiteral("ComboBox_Maker"));
    PaperBox.setObjectName(QStringLiteral("PaperBox"));
    PBox_Main.setObjectName(QStringLiteral("PBox_Main"));
    note_.setObjectName(QStringLiteral("Note"));
    ok_.setObjectName(QStringLiteral("OKBtn"));
    cancel_.setObjectName(QStringLiteral("CancelBtn"));
    makerLabel_.setBuddy(&ComboBox_Maker);
    paperLabel_.setBuddy(&PaperBox);
    group_.setLayout(&column_);
    column_.addWidget(&makerLabel_);
    column_.addWidget(&ComboBox_Maker);
    column_.addWidget(&paperLabel_);
    column_.addWidget(&PaperBox, 1);
    group_.setFixedWidth(300);
    PBox_Main.setFrameShape(QFrame::Panel);
    PBox_Main.setFrameShadow(QFrame::Sunken);
    PBox_Main.setMinimumSize(300, 340);
    body_.addWidget(&group_);
    body_.addWidget(&PBox_Main, 1);
    root_.addLayout(&body_, 1);
    note_.setWordWrap(true);
    modules::showAsWarning(note_);
    note_.hide();
    root_.addWidget(&note_);
    buttons_.addStretch(1);
    buttons_.addWidget(&ok_);
    buttons_.addWidget(&cancel_);
    root_.addLayout(&buttons_);
    ok_.setDefault(true);
    ok_.setEnabled(false);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(&ComboBox_Maker, &QComboBox::activated, this, [this] { ComboBox_MakerClick(); });
    // Long sheet names end in "…" (the whole name is the tooltip) rather
    // than squeezing a sideways scroll bar under the list.
    PaperBox.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PaperBox.setTextElideMode(Qt::ElideMiddle);
    connect(&PaperBox, &QListWidget::currentRowChanged, this, [this] { PaperBoxClick(); });
    resize(635, 424);
}

TPrintPaperSetDlg::~TPrintPaperSetDlg() = default;

bool TPrintPaperSetDlg::LoadFile(const QString& fileName, const QStringList& folders,
                                 const QString& userFile) {
    units_.clear();
    problems_.clear();
    try {
        TCardPaperList own = cardpaper::load(fileName);
        if (own.isEmpty())
            problems_ << QStringLiteral("用紙リスト %1 に用紙がありません").arg(fileName);
        units_ = std::move(own.Units);
    } catch (const Exception& e) {
        problems_ << e.message();
    }
    // Layouts made with 用紙設定; there are none until the first is made.
    if (!userFile.isEmpty() && QFileInfo::exists(userFile)) {
        try {
            for (TPaperUnit& u : cardpaper::load(userFile).Units)
                units_.push_back(std::move(u));
        } catch (const Exception& e) {
            problems_ << e.message();
        }
    }
    ownMakers_ = int(units_.size());
    glabels::TCatalogue catalogue = glabels::readFolders(folders);
    for (const QString& p : std::as_const(catalogue.Problems))
        problems_ << QStringLiteral("gLabels の用紙カタログを読めません: %1").arg(p);
    for (TPaperUnit& u : catalogue.List.Units)
        units_.push_back(std::move(u));
    ComboBox_Maker.clear();
    for (int i = 0; i < int(units_.size()); ++i)
        ComboBox_Maker.addItem(i < ownMakers_
                                   ? units_[size_t(i)].Maker
                                   : QStringLiteral("%1 (gLabels)").arg(units_[size_t(i)].Maker));
    note_.setText(problems_.join(QLatin1Char('\n')));
    note_.setVisible(!problems_.isEmpty());
    return !units_.empty();
}

void TPrintPaperSetDlg::SelectPositions(int maker, int paper) {
    if (units_.empty()) return;
    ComboBox_Maker.setCurrentIndex(maker >= 0 && maker < int(units_.size()) ? maker : 0);
    ComboBox_MakerClick();
    const int n = PaperBox.count();
    PaperBox.setCurrentRow(paper >= 0 && paper < n ? paper : 0);
    PaperBoxClick();
}

bool TPrintPaperSetDlg::SelectLayout(const TPriPaper& paper) {
    for (int m = 0; m < int(units_.size()); ++m) {
        const auto& papers = units_[size_t(m)].Papers;
        for (int i = 0; i < int(papers.size()); ++i) {
            const TPriPaper& p = papers[size_t(i)];
            if (cardpaper::sameLayout(vec_ != 0 ? cardpaper::turnToPortrait(p) : p, paper)) {
                SelectPositions(m, i);
                return true;
            }
        }
    }
    return false;
}

void TPrintPaperSetDlg::ComboBox_MakerClick() {
    const int m = ComboBox_Maker.currentIndex();
    const QSignalBlocker quiet(PaperBox);
    PaperBox.clear();
    if (m < 0 || m >= int(units_.size())) return;
    PaperBox.addItems(units_[size_t(m)].Names);
    for (int i = 0; i < PaperBox.count(); ++i)
        PaperBox.item(i)->setToolTip(PaperBox.item(i)->text());
    if (PaperBox.count() > 0) PaperBox.setCurrentRow(0);
    PaperBoxClick();
}

void TPrintPaperSetDlg::PaperBoxClick() {
    const int m = ComboBox_Maker.currentIndex(), i = PaperBox.currentRow();
    const bool chosen = m >= 0 && m < int(units_.size()) && i >= 0 &&
                        i < int(units_[size_t(m)].Papers.size());
    // Nothing can be confirmed that is not a paper the user sees chosen.
    ok_.setEnabled(chosen);
    if (!chosen) return;
    const TPriPaper& p = units_[size_t(m)].Papers[size_t(i)];
    paperObj_.Assign(vec_ != 0 ? cardpaper::turnToPortrait(p) : p);
    PBox_Main.update();
}

namespace {

int scaled(int v, int total, int pixels) {
    if (v == 0 || total == 0 || pixels == 0) return 0;
    return int(pixels / (double(total) / v));
}

} // namespace

void TPrintPaperSetDlg::PaintSheet(QPainter& p, QRect frame) const {
    const TPriPaper& o = paperObj_;
    const int W = o.PaperVec() != 0 ? o.XSize() : o.YSize();
    const int H = o.PaperVec() != 0 ? o.YSize() : o.XSize();
    if (W <= 0 || H <= 0) return;
    QRect box;
    // The sheet fills the frame's height or width less 5 pixels each side,
    // whichever its shape allows, centred the other way.
    if (double(W) / H <= double(frame.width() - 10) / std::max(1, frame.height() - 10)) {
        const int h = frame.height() - 10;
        const int w = int(qint64(W) * h / H);
        box = QRect(frame.left() + (frame.width() - w) / 2, frame.top() + 5, w, h);
    } else {
        const int w = frame.width() - 10;
        const int h = int(qint64(H) * w / W);
        box = QRect(frame.left() + 5, frame.top() + (frame.height() - h) / 2, w, h);
    }
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    const int x0 = box.left() + scaled(o.LeftSpace(), W, box.width());
    const int y0 = box.top() + scaled(o.TopSpace(), H, box.height());
    const int gx = scaled(o.XSpace(), W, box.width()), gy = scaled(o.YSpace(), H, box.height());
    const int w = scaled(o.XObjSize(), W, box.width()), h = scaled(o.YObjSize(), H, box.height());
    p.setBrush(QColor(0xEE, 0xF4, 0xFF));
    // The cells as many as the sheet has, but never more than can be seen.
    const int rows = std::min(o.YCount(), 200), columns = std::min(o.XCount(), 200);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.drawRect(x0 + c * (w + gx), y0 + r * (h + gy), w, h);
    p.restore();
}

void TPrintPaperSetDlg::SheetView::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    owner_.PaintSheet(p, contentsRect());
}
