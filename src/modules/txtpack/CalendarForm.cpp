#include "modules/txtpack/CalendarForm.h"
#include "modules/common/FormParts.h"

#include "modules/fontpack/FontFaces.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace modules {

namespace {

void fill(QComboBox& box, const char* objectName, std::initializer_list<const char16_t*> items,
          int current) {
    box.setObjectName(QString::fromLatin1(objectName));
    for (const char16_t* item : items)
        box.addItem(QString::fromUtf16(item));
    box.setCurrentIndex(std::clamp(current, 0, box.count() - 1));
}

} // namespace

CalendarForm::CalendarForm(const TPriCarendar& calendar)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      colorsBox_(QStringLiteral("色")), grid_(QStringLiteral("罫線を引く(&G)")),
      transparent_(QStringLiteral("背景を透明にする(&T)")), previewTitle_(QStringLiteral("見本")),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(QStringLiteral("カレンダーの設定"));
    edited_.AssignFrom(calendar, false);

    fill(type_, "CarenType", {u"月表", u"横一列", u"縦一列", u"予定表"}, edited_.CarenType());
    fill(start_, "StartYoubi", {u"日曜始まり", u"月曜始まり"}, edited_.StartYoubi());
    fill(steps_, "StepCount", {u"5行", u"6行"}, edited_.StepCount());
    fill(side_, "SidePos", {u"左", u"中央", u"右"}, edited_.SidePos());
    fill(along_, "LongPos", {u"上", u"中央", u"下"}, edited_.LongPos());
    fontName_.setObjectName(QStringLiteral("FontName"));
    fillFaceBox(fontName_, edited_.FontName());
    fontName_.setMaxVisibleItems(16);
    fontName_.setMinimumContentsLength(14);
    fontName_.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontSize_.setObjectName(QStringLiteral("SameFSize"));
    // The range reaches the calendar's own size, so OK without touching the
    // box keeps it.
    fontSize_.setRange(std::clamp(edited_.SameFSize(), 1, 4), std::max(200, edited_.SameFSize()));
    fontSize_.setSuffix(QStringLiteral(" pt"));
    fontSize_.setValue(edited_.SameFSize());

    position_.addWidget(&side_);
    position_.addWidget(&along_);
    font_.addWidget(&fontName_, 1);
    font_.addWidget(&fontSize_);
    form_.addRow(QStringLiteral("種類(&K)"), &type_);
    form_.addRow(QStringLiteral("週の始まり(&W)"), &start_);
    form_.addRow(QStringLiteral("行数(&R)"), &steps_);
    form_.addRow(QStringLiteral("数字の位置(&P)"), &position_);
    form_.addRow(QStringLiteral("フォント(&F)"), &font_);
    // A row of several controls gets no buddy by itself; without one the
    // mnemonic would show as literal text.
    static_cast<QLabel*>(form_.labelForField(&position_))->setBuddy(&side_);
    static_cast<QLabel*>(form_.labelForField(&font_))->setBuddy(&fontName_);

    const char16_t* kinds[] = {u"平日", u"日曜", u"土曜", u"祝日"};
    const char16_t* rows[] = {u"文字", u"背景1", u"背景2"};
    for (int i = 0; i < 4; ++i) {
        kindLabels_[i].setText(QString::fromUtf16(kinds[i]));
        kindLabels_[i].setAlignment(Qt::AlignCenter);
        colors_.addWidget(&kindLabels_[i], 0, i + 1);
    }
    for (int r = 0; r < 3; ++r) {
        rowLabels_[r].setText(QString::fromUtf16(rows[r]));
        colors_.addWidget(&rowLabels_[r], r + 1, 0);
    }
    const TColor textColors[] = {edited_.DayColor(), edited_.SunColor(), edited_.SatColor(),
                                 edited_.HoliColor()};
    for (int i = 0; i < 4; ++i) {
        const QString kind = QString::fromUtf16(kinds[i]);
        text_[i].setObjectName(QStringLiteral("Text%1").arg(i));
        back1_[i].setObjectName(QStringLiteral("Back1_%1").arg(i));
        back2_[i].setObjectName(QStringLiteral("Back2_%1").arg(i));
        text_[i].setColor(textColors[i]);
        colors_.addWidget(&text_[i], 1, i + 1);
        colors_.addWidget(&back1_[i], 2, i + 1);
        colors_.addWidget(&back2_[i], 3, i + 1);
        for (ColorButton* b : {&text_[i], &back1_[i], &back2_[i]}) {
            b->setAccessibleName(kind);
            b->onChanged = [this] { apply(); };
        }
    }
    for (int set = 0; set < 2; ++set) {
        auto& row = set == 0 ? back1_ : back2_;
        row[0].setColor(edited_.DaybackColor(set));
        row[1].setColor(edited_.SunbackColor(set));
        row[2].setColor(edited_.SatbackColor(set));
        row[3].setColor(edited_.HolibackColor(set));
    }
    colorsBox_.setLayout(&colors_);
    grid_.setObjectName(QStringLiteral("GridCheck"));
    grid_.setChecked(edited_.GridCheck());
    transparent_.setObjectName(QStringLiteral("TransParent"));
    transparent_.setChecked(edited_.TransParent());

    left_.addLayout(&form_);
    left_.addWidget(&colorsBox_);
    left_.addWidget(&grid_);
    left_.addWidget(&transparent_);
    left_.addStretch();

    preview_.paint = [this](QPainter& p, QRect area) { paintPreview(p, area); };
    setUpOkCancel(*this, buttons_);
    addPreviewColumn(right_, previewTitle_, preview_, QSize(320, 260), buttons_);

    setLayout(&layout_);
    layout_.addLayout(&left_);
    layout_.addSpacing(8);
    layout_.addLayout(&right_);
    layout_.setSizeConstraint(QLayout::SetFixedSize);

    for (QComboBox* box : {&type_, &start_, &steps_, &side_, &along_, &fontName_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { apply(); });
    connect(&fontSize_, &QSpinBox::valueChanged, this, [this] { apply(); });
    connect(&grid_, &QCheckBox::toggled, this, [this] { apply(); });
    connect(&transparent_, &QCheckBox::toggled, this, [this] { apply(); });
    type_.setFocus();
}

void CalendarForm::apply() {
    edited_.SetCarenType(static_cast<TCarenType>(type_.currentIndex()));
    edited_.SetStartYoubi(static_cast<TStartYoubi>(start_.currentIndex()));
    edited_.SetStepCount(static_cast<TStepCount>(steps_.currentIndex()));
    edited_.SetSidePos(static_cast<TSidePos>(side_.currentIndex()));
    edited_.SetLongPos(static_cast<TLongPos>(along_.currentIndex()));
    edited_.SetFontName(chosenFace(fontName_));
    edited_.SetSameFSize(fontSize_.value());
    edited_.SetDayColor(text_[0].color());
    edited_.SetSunColor(text_[1].color());
    edited_.SetSatColor(text_[2].color());
    edited_.SetHoliColor(text_[3].color());
    for (int set = 0; set < 2; ++set) {
        const auto& row = set == 0 ? back1_ : back2_;
        edited_.SetDaybackColor(set, row[0].color());
        edited_.SetSunbackColor(set, row[1].color());
        edited_.SetSatbackColor(set, row[2].color());
        edited_.SetHolibackColor(set, row[3].color());
    }
    edited_.SetGridCheck(grid_.isChecked());
    edited_.SetTransParent(transparent_.isChecked());
    edited_.ComputeGrid();
    preview_.update();
}

void CalendarForm::paintPreview(QPainter& p, QRect area) {
    // A detached copy draws on a page of the preview's size, so the object's
    // own drawing is what the user sees, not an imitation of it.
    QImage page(area.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    TPriCarendar copy;
    copy.AssignFrom(edited_, false);
    copy.SetBackImage(&page);
    copy.SetBasePageSize(page.size());
    copy.SetBounds(8, 8, page.width() - 16, page.height() - 16);
    copy.ComputeGrid();
    {
        QPainter onPage(&page);
        copy.DrawOnPage(bmLayout, onPage);
    }
    copy.SetBackImage(nullptr);
    p.drawImage(area.topLeft(), page);
    p.setPen(Qt::gray);
    p.drawRect(area.adjusted(0, 0, -1, -1));
}

} // namespace modules
