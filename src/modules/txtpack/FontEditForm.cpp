#include "modules/txtpack/FontEditForm.h"
#include "modules/common/FormParts.h"

#include "modules/fontpack/FontFaces.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace modules {

namespace {

void fill(QComboBox& box, const char* objectName, std::initializer_list<const char16_t*> items,
          int current) {
    box.setObjectName(QString::fromLatin1(objectName));
    for (const char16_t* item : items)
        box.addItem(QString::fromUtf16(item));
    box.setCurrentIndex(std::clamp(current, 0, box.count() - 1));
}

constexpr int kPreviewDpi = 96;

} // namespace

FontEditForm::FontEditForm(const TPriLabel& settings, const TFont& font)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      bold_(QStringLiteral("太字(&B)")), italic_(QStringLiteral("斜体(&I)")),
      colorLabel_(QStringLiteral("色")), fontColor_(QStringLiteral("文字の色")),
      transparent_(QStringLiteral("透明")), backColor_(QStringLiteral("背景色")),
      kinsoku_(QStringLiteral("禁則処理(&K)")),
      kanji_(QStringLiteral("縦書きの数字を漢数字に(&N)")), previewTitle_(QStringLiteral("見本")),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(QStringLiteral("文字の設定"));
    edited_.AssignFrom(settings, false);
    edited_.SetFont(font);

    fontName_.setObjectName(QStringLiteral("FontName"));
    fillFaceBox(fontName_, font.Name);
    fontName_.setMaxVisibleItems(16);
    fontName_.setMinimumContentsLength(14);
    fontName_.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fontSize_.setObjectName(QStringLiteral("FontSize"));
    // The range reaches the text's own size, so OK without touching the box
    // keeps it.
    fontSize_.setRange(std::clamp(font.Size, 1, 6), std::max(200, font.Size));
    fontSize_.setSuffix(QStringLiteral(" pt"));
    fontSize_.setValue(font.Size);
    bold_.setObjectName(QStringLiteral("Bold"));
    bold_.setChecked(font.Bold);
    italic_.setObjectName(QStringLiteral("Italic"));
    italic_.setChecked(font.Italic);
    fontColor_.setObjectName(QStringLiteral("FontColor"));
    fontColor_.setColor(font.Color);
    transparent_.setObjectName(QStringLiteral("TransParent"));
    transparent_.setChecked(edited_.TransParent());
    backColor_.setObjectName(QStringLiteral("BackColor"));
    backColor_.setColor(edited_.Color());
    backColor_.setEnabled(!edited_.TransParent());
    fill(angle_, "FontAngle", {u"横書き", u"縦書き"}, edited_.FontAngle());
    fill(side_, "SidePos", {u"左", u"中央", u"右", u"均等", u"両端揃え"}, edited_.SidePos());
    fill(along_, "LongPos", {u"上", u"中央", u"下", u"均等", u"両端揃え"}, edited_.LongPos());
    // The text object keeps its character spacing in whole millimetres.
    charSpace_.setObjectName(QStringLiteral("CharSpace"));
    charSpace_.setRange(std::min(0, edited_.CharSpace()), std::max(50, edited_.CharSpace()));
    charSpace_.setDecimals(0);
    charSpace_.setSingleStep(1.0);
    charSpace_.setSuffix(QStringLiteral(" mm"));
    charSpace_.setValue(edited_.CharSpace());
    fill(longSpace_, "LongSpace", {u"なし", u"0.4行", u"0.8行"}, edited_.LongSpace());
    kinsoku_.setObjectName(QStringLiteral("KinsokuCheck"));
    kinsoku_.setChecked(edited_.KinsokuCheck());
    kanji_.setObjectName(QStringLiteral("LongKanaCheck"));
    kanji_.setChecked(edited_.LongKanaCheck());

    fontRow_.addWidget(&fontName_, 1);
    fontRow_.addWidget(&fontSize_);
    styleRow_.addWidget(&bold_);
    styleRow_.addWidget(&italic_);
    styleRow_.addStretch();
    styleRow_.addWidget(&colorLabel_);
    styleRow_.addWidget(&fontColor_);
    backRow_.addWidget(&transparent_);
    backRow_.addWidget(&backColor_);
    backRow_.addStretch();
    form_.addRow(QStringLiteral("フォント(&F)"), &fontRow_);
    // A row of several controls gets no buddy by itself; without one the
    // mnemonic would show as literal text.
    static_cast<QLabel*>(form_.labelForField(&fontRow_))->setBuddy(&fontName_);
    form_.addRow(QStringLiteral("スタイル"), &styleRow_);
    form_.addRow(QStringLiteral("背景"), &backRow_);
    form_.addRow(QStringLiteral("書字方向(&D)"), &angle_);
    form_.addRow(QStringLiteral("横の配置(&H)"), &side_);
    form_.addRow(QStringLiteral("縦の配置(&V)"), &along_);
    form_.addRow(QStringLiteral("文字間隔(&S)"), &charSpace_);
    form_.addRow(QStringLiteral("行間(&L)"), &longSpace_);
    form_.addRow(QString(), &kinsoku_);
    form_.addRow(QString(), &kanji_);

    preview_.paint = [this](QPainter& p, QRect area) { paintPreview(p, area); };
    setUpOkCancel(*this, buttons_);
    addPreviewColumn(right_, previewTitle_, preview_, QSize(300, 240), buttons_);

    setLayout(&layout_);
    layout_.addLayout(&form_);
    layout_.addSpacing(8);
    layout_.addLayout(&right_);
    layout_.setSizeConstraint(QLayout::SetFixedSize);

    const auto changed = [this] { apply(); };
    for (QComboBox* box : {&fontName_, &angle_, &side_, &along_, &longSpace_})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    connect(&fontSize_, &QSpinBox::valueChanged, this, changed);
    connect(&charSpace_, &QDoubleSpinBox::valueChanged, this, changed);
    for (QCheckBox* box : {&bold_, &italic_, &transparent_, &kinsoku_, &kanji_})
        connect(box, &QCheckBox::toggled, this, changed);
    fontColor_.onChanged = changed;
    backColor_.onChanged = changed;
    fontName_.setFocus();
}

void FontEditForm::apply() {
    TFont font = edited_.Font();
    font.Name = chosenFace(fontName_);
    font.Size = fontSize_.value();
    font.Bold = bold_.isChecked();
    font.Italic = italic_.isChecked();
    font.Color = fontColor_.color();
    edited_.SetFont(font);
    edited_.SetTransParent(transparent_.isChecked());
    backColor_.setEnabled(!transparent_.isChecked());
    edited_.SetColor(backColor_.color());
    edited_.SetFontAngle(static_cast<TFontAngle>(angle_.currentIndex()));
    edited_.SetSidePos(static_cast<TSidePos>(side_.currentIndex()));
    edited_.SetLongPos(static_cast<TLongPos>(along_.currentIndex()));
    edited_.SetCharSpace(static_cast<int>(std::lround(charSpace_.value())));
    edited_.SetLongSpace(static_cast<TLongSpace>(longSpace_.currentIndex()));
    edited_.SetKinsokuCheck(kinsoku_.isChecked());
    edited_.SetLongKanaCheck(kanji_.isChecked());
    preview_.update();
}

void FontEditForm::paintPreview(QPainter& p, QRect area) {
    // The object's own layout engine sets the sample: a copy sized to the
    // preview on a page of the same size, shown at 100 %.
    QImage page(area.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    TPriLabel copy;
    copy.AssignFrom(edited_, false);
    if (copy.DataString().isEmpty())
        copy.SetDataString(QStringLiteral("サンプル文字\r\nAaBb あア亜 2026"));
    const auto toMm = [](int px) { return px * 254 / kPreviewDpi; };
    // The sample is set at the size chosen in the dialog.
    copy.SetSameFSize(fontSize_.value());
    copy.SetBackImage(&page);
    copy.SetMmLeft(toMm(6));
    copy.SetMmTop(toMm(6));
    copy.SetMmWidth(toMm(page.width() - 12));
    copy.SetMmHeight(toMm(page.height() - 12));
    copy.MmToScreen(page.size(), page.size(), kPreviewDpi);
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
