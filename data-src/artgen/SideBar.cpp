/*
 * Paints the seven side bar pictures with one font loaded from a file. guide draws a whole 211 ×
 * 610 step page (header, hint, three step cards, two buttons and the tool tray) and lights the
 * card and control of the current step. closeButton and heldButton cut small pictures out of such
 * pages, so their backgrounds match the page pixel for pixel. The fixed rectangles both place the
 * drawing and define the crops, which keeps each small picture aligned with the spot it covers.
 * makeSideBarPictures registers the font first and returns nothing if that fails.
 */
#include "SideBar.h"

#include "Paint.h"

#include <QFont>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainterPath>

namespace {

// Where the main window lays its controls over the pictures, in pixels of
// the 211 x 610 step pictures.
const QSize kPage(211, 610);
// Changing any of these rectangles moves both the drawn control and the crop taken from it.
const QRect kClose(190, 1, 18, 18);
const QRect kScanButton(47, 230, 151, 26);
const QRect kPrintButton(47, 492, 151, 26);
const QRect kToolBar(49, 361, 148, 26);
// The bands in which the mouse selects a step.
const QRect kStepBand[3] = {QRect(0, 150, 211, 120), QRect(0, 281, 211, 121),
                            QRect(0, 412, 211, 120)};

// The accent marks whatever belongs to the current step; the dark accent outlines it and shows it
// held.
const QColor kAccent("#e8762b");
const QColor kAccentDark("#c85a16");
const QColor kInk("#2c3440");
const QColor kMuted("#8b95a3");
const QColor kHeaderTop("#2f6fb0");
const QColor kHeaderBottom("#4f93cf");

// Every font comes from the registered family at a size in pixels, so text keeps the same pixel
// size on any screen resolution. Full hinting and antialiasing are always on.
struct Fonts {
    QString family;
    QFont px(int size, bool bold = false) const {
        QFont f(family);
        f.setPixelSize(size);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferFullHinting);
        f.setStyleStrategy(QFont::PreferAntialias);
        return f;
    }
};

void antialias(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

// Fills the top 128 pixels with a vertical gradient, then draws a small calendar icon and three
// lines of title text over it.
void header(QPainter& p, const Fonts& f) {
    QLinearGradient g(0, 0, 0, 128);
    g.setColorAt(0, kHeaderTop);
    g.setColorAt(1, kHeaderBottom);
    p.fillRect(QRect(0, 0, kPage.width(), 128), g);
    // A small calendar page with a photo on it.
    const QRectF icon(16, 34, 54, 62);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is the same rounded rectangle moved 2 right and 3 down. It is drawn first so the
    // page covers all of it but its edge.
    p.drawRoundedRect(icon.translated(2, 3), 5, 5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(icon, 5, 5);
    const QRectF photo(icon.x() + 5, icon.y() + 8, icon.width() - 10, 24);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor("#8cc6f0"));
    sky.setColorAt(1, QColor("#d8eefb"));
    p.fillRect(photo, sky);
    QPainterPath hill;
    hill.moveTo(photo.left(), photo.bottom());
    hill.lineTo(photo.left() + 14, photo.top() + 10);
    hill.lineTo(photo.left() + 24, photo.bottom() - 6);
    hill.lineTo(photo.left() + 32, photo.top() + 14);
    hill.lineTo(photo.right(), photo.bottom());
    hill.closeSubpath();
    p.fillPath(hill, QColor("#4e8a5a"));
    p.setBrush(QColor("#f5c542"));
    p.drawEllipse(QPointF(photo.right() - 7, photo.top() + 6), 3.5, 3.5);
    p.setBrush(QColor("#c9d3de"));
    // A 6 × 3 grid of day cells below the photo.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col)
            p.drawRect(QRectF(icon.x() + 6 + col * 7.2, icon.y() + 38 + row * 6.5, 4.5, 4));
    p.setBrush(kAccent);
    // Repaints the cell at column 0, row 1 of that grid in the accent colour as the marked day.
    p.drawRect(QRectF(icon.x() + 6 + 0 * 7.2, icon.y() + 38 + 1 * 6.5, 4.5, 4));
    p.setBrush(QColor("#3b4a5c"));
    // Two rings that rise 4 pixels above the top edge of the page.
    p.drawRoundedRect(QRectF(icon.x() + 12, icon.y() - 4, 4, 9), 2, 2);
    p.drawRoundedRect(QRectF(icon.right() - 16, icon.y() - 4, 4, 9), 2, 2);

    p.setPen(Qt::white);
    p.setFont(f.px(17, true));
    p.drawText(QRect(80, 38, 125, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("写真カレンダー"));
    p.setFont(f.px(12));
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(QRect(80, 64, 125, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("3ステップで"));
    p.drawText(QRect(80, 80, 125, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("かんたん作成"));
}

// A picture button as it looks when up (enabled or not) or held down.
void button(QPainter& p, const QRect& r, const QString& label, const Fonts& f, bool enabled,
            bool down) {
    // Half a pixel of inset puts the 1-pixel outline on pixel centres, so it stays sharp.
    const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    // Three looks: a grey fill when disabled, a darker accent when held, and a lighter accent with
    // a highlight line when up.
    if (!enabled) {
        g.setColorAt(0, QColor("#eef1f4"));
        g.setColorAt(1, QColor("#dde2e8"));
    } else if (down) {
        g.setColorAt(0, kAccentDark.darker(115));
        g.setColorAt(1, kAccentDark);
    } else {
        g.setColorAt(0, kAccent.lighter(118));
        g.setColorAt(1, kAccent);
    }
    p.setPen(QPen(enabled ? kAccentDark.darker(down ? 125 : 110) : QColor("#c3cad3"), 1));
    p.setBrush(g);
    p.drawRoundedRect(box, 5, 5);
    if (enabled && !down) {
        p.setPen(QPen(QColor(255, 255, 255, 110), 1));
        p.drawLine(QPointF(box.left() + 5, box.top() + 1.5),
                   QPointF(box.right() - 5, box.top() + 1.5));
    }
    p.setPen(enabled ? Qt::white : QColor("#a7b0bb"));
    p.setFont(f.px(13, true));
    // A held label moves down one pixel.
    const int shift = down ? 1 : 0;
    p.drawText(QRect(r.x(), r.y() + shift, r.width(), r.height()), Qt::AlignCenter, label);
}

// Draws the card of step index (0 to 2) inside its band, 7.5 pixels in from each side. The current
// card gets a drop shadow, a 2-pixel accent border, a white fill and an accent tab. The other
// cards get a 1-pixel border, a grey fill and muted text.
void stepCard(QPainter& p, int index, bool current, const Fonts& f) {
    static const char* const kTitles[3] = {"スキャン", "オブジェクトを追加", "印刷"};
    static const char* const kLines[3][2] = {{"写真をスキャナから", "読み込みます。"},
                                             {"文字・画像・カレンダーを", "ページに置きます。"},
                                             {"できあがったカレンダーを", "印刷します。"}};
    const QRect band = kStepBand[index];
    const QRectF card(7.5, band.y() + 0.5, kPage.width() - 15, band.height() - 1);
    if (current) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        p.drawRoundedRect(card.translated(1.5, 2), 8, 8);
    }
    p.setPen(QPen(current ? kAccent : QColor("#d3d9e1"), current ? 2 : 1));
    p.setBrush(current ? QColor(Qt::white) : QColor("#eceff3"));
    p.drawRoundedRect(card, 8, 8);
    if (current) {
        // A tab on the left edge marks the current step.
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(card.left(), card.top() + 14, 5, card.height() - 28), 2, 2);
    }

    const QPointF centre(card.left() + 22, card.top() + 22);
    p.setPen(Qt::NoPen);
    p.setBrush(current ? kAccent : QColor("#b3bcc7"));
    p.drawEllipse(centre, 13, 13);
    p.setPen(Qt::white);
    p.setFont(f.px(16, true));
    p.drawText(QRectF(centre.x() - 13, centre.y() - 13, 26, 26), Qt::AlignCenter,
               QString::number(index + 1));

    const QString title = QString::fromUtf8(kTitles[index]);
    p.setPen(current ? kInk : kMuted);
    // Titles longer than six characters drop from 16 to 14 pixels to fit the card. The second
    // title has nine characters and gets 14; the first has four and gets 16.
    p.setFont(f.px(title.size() > 6 ? 14 : 16, true));
    p.drawText(QRectF(card.left() + 42, card.top() + 9, card.width() - 46, 26),
               Qt::AlignLeft | Qt::AlignVCenter, title);

    p.setFont(f.px(12));
    p.setPen(current ? QColor("#4d5866") : QColor("#9aa3ae"));
    for (int line = 0; line < 2; ++line)
        p.drawText(QRectF(card.left() + 14, card.top() + 38 + line * 16, card.width() - 20, 16),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kLines[index][line]));
}

// The tray the tool bar of object kinds sits in.
void toolTray(QPainter& p, bool current) {
    // The tray reaches 4.5 pixels past the tool bar on the left, top and bottom, and 2.5 on the
    // right. The tool bar's own rectangle is then filled flat, so only the tray border around it
    // shows.
    const QRectF tray = QRectF(kToolBar).adjusted(-4.5, -4.5, 2.5, 4.5);
    p.setPen(QPen(current ? QColor("#f0b98f") : QColor("#d3d9e1"), 1));
    p.setBrush(current ? QColor("#fdf3ea") : QColor("#e4e8ed"));
    p.drawRoundedRect(tray, 6, 6);
    p.fillRect(kToolBar, current ? QColor("#fdf3ea") : QColor("#e4e8ed"));
}

void connector(QPainter& p, int y) {
    // A small chevron in the gap between two steps.
    QPainterPath v;
    // The chevron spans x 98 to 113, centred on 105.5, which is half the 211-pixel page width. y
    // is its centre line.
    v.moveTo(98, y - 3);
    v.lineTo(105.5, y + 3);
    v.lineTo(113, y - 3);
    p.setPen(QPen(QColor("#aab4c0"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
}

QImage guide(int current, const Fonts& f) {
    // RGB32, because the page is fully opaque.
    QImage img(kPage, QImage::Format_RGB32);
    QPainter p(&img);
    antialias(p);
    QLinearGradient g(0, 0, 0, kPage.height());
    g.setColorAt(0, QColor("#f6f8fb"));
    g.setColorAt(1, QColor("#e6ecf3"));
    p.fillRect(img.rect(), g);
    header(p, f);

    p.setPen(kMuted);
    p.setFont(f.px(11));
    p.drawText(QRect(10, 131, 191, 16), Qt::AlignCenter,
               QStringLiteral("項目にマウスを合わせてください"));
    // current (0 to 2) lights its own card. Each control is enabled only on the page of its own
    // step, so page 1 shows both buttons greyed and the tray lit.
    for (int i = 0; i < 3; ++i)
        stepCard(p, i, i == current, f);
    // 275 and 406 fall in the gaps between the bands, which are 270 to 281 and 402 to 412.
    connector(p, 275);
    connector(p, 406);
    button(p, kScanButton, QStringLiteral("スキャン"), f, current == 0, false);
    toolTray(p, current == 1);
    button(p, kPrintButton, QStringLiteral("印刷する"), f, current == 2, false);

    p.setPen(QColor("#9aa3ae"));
    p.setFont(f.px(11));
    p.drawText(QRect(12, 548, 187, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("写真はファイルからも"));
    p.drawText(QRect(12, 564, 187, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("追加できます（画像ツール）。"));
    return img;
}

// Copies the header area behind kClose so the button blends in, then draws in the copy's own 18 ×
// 18 coordinates. The held look has a darker fill and moves the cross half a pixel down and to the
// right.
QImage closeButton(const QImage& page, bool down) {
    QImage img = page.copy(kClose);
    QPainter p(&img);
    antialias(p);
    const QRectF box(0.5, 0.5, 17, 17);
    p.setPen(QPen(QColor(255, 255, 255, down ? 200 : 150), 1));
    p.setBrush(down ? QColor(0, 0, 0, 70) : QColor(255, 255, 255, 40));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    const double d = down ? 0.5 : 0;
    p.drawLine(QPointF(5 + d, 5 + d), QPointF(13 + d, 13 + d));
    p.drawLine(QPointF(13 + d, 5 + d), QPointF(5 + d, 13 + d));
    return img;
}

// Draws the held button onto the page of the step that enables it: the scan button on the step 1
// page, any other on step 3. It then crops the button out, so the pixels around the rounded
// corners are the page's own.
QImage heldButton(const QRect& where, const QString& label, const Fonts& f) {
    // Drawn over the step picture's own area so the rounded corners blend.
    QImage page = guide(where == kScanButton ? 0 : 2, f);
    QPainter p(&page);
    antialias(p);
    button(p, where, label, f, true, true);
    // Painting is ended before the crop so the copy holds the finished drawing.
    p.end();
    return page.copy(where);
}

} // namespace

std::vector<QImage> makeSideBarPictures(const QString& fontFile) {
    // A font that cannot be registered, or that reports no family, gives an empty list.
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return {};
    const Fonts f{families.first()};

    std::vector<QImage> out;
    // The step 1 page is the background of both close pictures and is itself the fifth picture.
    const QImage first = guide(0, f);
    out.push_back(closeButton(first, false));
    out.push_back(closeButton(first, true));
    out.push_back(heldButton(kScanButton, QStringLiteral("スキャン"), f));
    out.push_back(heldButton(kPrintButton, QStringLiteral("印刷する"), f));
    out.push_back(first);
    out.push_back(guide(1, f));
    out.push_back(guide(2, f));
    return out;
}
