#pragma once

// Reading a window under a palette: the desktop's light and dark palettes,
// and a check that every text a user sees stands out from what is actually
// painted behind it, measured on the window's own picture.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace theme {

// The two palettes a desktop hands a program: the light one and a dark
// one as dark themes for Qt set it up.
inline QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xe0, 0xe0, 0xe0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x8e, 0xe6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// Puts Fusion and the palette on the whole application for one test and
// gives the previous ones back after it.
class ThemeScope {
public:
    explicit ThemeScope(const QPalette& palette)
        : style_(QApplication::style()->name()), palette_(QApplication::palette()) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(palette);
    }
    ~ThemeScope() {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    QString style_;
    QPalette palette_;
};

// WCAG 2 relative luminance and contrast ratio.
inline double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
inline double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextArea {
    QString what;
    QRect rect; // in the window's grab
    // A chosen list row is drawn in the palette's own highlight colours:
    // it need read no worse than the desktop made that pair.
    double least = 4.5;
};

// Where each text of the window is drawn, in window coordinates: labels,
// buttons (the part beside a check mark, or under a picture), group box
// titles, tabs, list rows and our own labels. Disabled controls are left
// out: they are greyed on purpose.
// A text a window draws itself, beside the standard widgets: its text and
// where it is, in the widget's own coordinates; empty when it has none.
using OwnText = std::function<std::optional<std::pair<QString, QRect>>(QWidget*)>;

inline std::vector<TextArea> textAreas(QWidget& window, const OwnText& own = {}) {
    std::vector<TextArea> out;
    auto add = [&](QWidget* w, const QString& what, QRect local, double least = 4.5) {
        const QRect visible = w->visibleRegion().boundingRect() & local;
        if (visible.width() < 4 || visible.height() < 4) return;
        out.push_back({what, visible.translated(w->mapTo(&window, QPoint(0, 0))), least});
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != &window) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->text().trimmed().isEmpty() && l->pixmap().isNull())
                add(l, l->text(), l->contentsRect());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().trimmed().isEmpty()) continue;
            QRect r = b->rect().adjusted(4, 4, -4, -4);
            if (auto* t = qobject_cast<QToolButton*>(b)) {
                if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) continue;
                if (t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !t->icon().isNull())
                    r.setTop(r.bottom() - t->fontMetrics().height());
            } else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                QStyleOptionButton o;
                o.initFrom(b);
                r = b->style()->subElementRect(qobject_cast<QCheckBox*>(b)
                                                   ? QStyle::SE_CheckBoxContents
                                                   : QStyle::SE_RadioButtonContents,
                                               &o, b);
            }
            add(b, b->text(), r);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            QStyleOptionGroupBox o;
            o.initFrom(g);
            o.text = g->title();
            o.subControls = QStyle::SC_GroupBoxLabel;
            o.textAlignment = g->alignment();
            add(g, g->title(),
                g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i))
                    add(tabs, tabs->tabText(i), tabs->tabRect(i).adjusted(4, 4, -4, -4));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                const QPoint at = list->viewport()->mapTo(list, r.topLeft());
                const QPalette& p = list->palette();
                const double least =
                    list->item(i)->isSelected()
                        ? std::min(4.5, 0.95 * contrast(p.color(QPalette::Highlight).rgb(),
                                                        p.color(QPalette::HighlightedText).rgb()))
                        : 4.5;
                add(list, list->item(i)->text(), QRect(at, r.size()).adjusted(2, 1, -2, -1), least);
            }
        } else if (own) {
            if (const auto text = own(w)) add(w, text->first, text->second);
        }
    }
    return out;
}

// The contrast a reader gets in one area of the picture: the colour most
// of the area has is what the text stands on, and the pixel furthest from
// it is the text at its strongest.
inline double contrastIn(const QImage& picture, QRect area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(background, it.key()));
    return best;
}

// Every text of the shown window is read against its picture; a failure
// names the text and the ratio. VELMORA_TEST_SHOTS names a folder where
// the pictures are kept for a person to look at.
inline void expectReadable(QWidget& window, const QString& name, const OwnText& own = {}) {
    QApplication::processEvents();
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    if (const QByteArray shots = qgetenv("VELMORA_TEST_SHOTS"); !shots.isEmpty())
        picture.save(QString::fromLocal8Bit(shots) + QLatin1Char('/') + name + ".png");
    const std::vector<TextArea> areas = textAreas(window, own);
    EXPECT_GE(areas.size(), 3u) << name.toStdString();
    for (const TextArea& a : areas) {
        const QRect inside = a.rect & picture.rect();
        if (inside.isEmpty()) continue;
        EXPECT_GE(contrastIn(picture, inside), a.least)
            << name.toStdString() << ": \"" << a.what.toStdString() << "\" at " << a.rect.x() << ","
            << a.rect.y();
    }
}

struct Theme {
    const char* name;
    QPalette palette;
};

// Fusion's own light palette and the dark one.
inline std::vector<Theme> themes() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return {{"light", fusion->standardPalette()}, {"dark", darkPalette()}};
}

} // namespace theme
