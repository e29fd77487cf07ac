// The edit dialog modules as the program meets them: loaded from the
// application folder by name, every export resolved, each dialog driven by a
// timer that finds the modal form and answers it like a user.

#include "modules/ModulesApi.h"
#include "objects/Fonts.h"
#include "objects/PriCarendar.h"
#include "objects/PriLabel.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/ModuleLoader.h"

#include "CalendarPreviewProbe.h"
#include "FormDriver.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>
#include <vector>

namespace {

// Resolves the export, sets up a FormDriver with the drive callback and then calls the export with
// args passed by value, returning its int16_t result. The driver is created before the call so it
// is already waiting while the modal form runs. If the name does not resolve, a failure is
// recorded and 0 is returned without calling anything. Afterwards the driver must report that it
// reached a modal form and that no form stayed open.
template <typename Fn, typename... Args>
int16_t runDialog(const char* module, const char* name, std::function<void(QDialog&)> drive,
                  Args... args) {
    ModuleCall<Fn> call(module, name);
    if (!call) {
        ADD_FAILURE() << module << " " << name << " did not resolve";
        return 0;
    }
    FormDriver driver(std::move(drive));
    const int16_t result = call.fn()(args...);
    EXPECT_TRUE(driver.drove()) << name << " showed no modal form";
    EXPECT_FALSE(driver.leftOpen()) << name << " form left open";
    return result;
}

// Scans every button under the form and returns the first whose text matches exactly. If none
// matches, it records a failure and returns nullptr. ok and cancel then click nothing, and the
// open form is reported by runDialog's leftOpen check.
QAbstractButton* button(QDialog& form, const QString& text) {
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}
// Accepts through the button labelled OK rather than a key, so the dialog's own accept handling
// runs.
void ok(QDialog& f) {
    if (QAbstractButton* b = button(f, QStringLiteral("OK"))) b->click();
}
// Rejects through the button carrying the Japanese Cancel label, matched by exact text.
void cancel(QDialog& f) {
    if (QAbstractButton* b = button(f, QStringLiteral("キャンセル"))) b->click();
}
// Sends only a KeyPress, with no release, synchronously. It goes to the focused widget, or to the
// form itself when nothing has focus, so Escape and Return reach the dialog's key handling either
// way.
void pressKey(QDialog& form, int key) {
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}
// Looks the widget up by objectName. A miss is an EXPECT and not an ASSERT, so the test goes on.
// Callers that need the pointer check it themselves.
template <typename W> W* child(QDialog& form, const char* name) {
    auto* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
// Every form must fit a small screen with room to spare.
void expectCompact(QDialog& form) {
    // The limits are on sizeHint, the layout's preferred size, not on the size the window was
    // actually given.
    EXPECT_LE(form.sizeHint().width(), 1000);
    EXPECT_LE(form.sizeHint().height(), 700);
}

// The modules take and return CP932 bytes, so every string argument and every expected output goes
// through this encoding.
QByteArray sjis(const QString& text) {
    return cp932::encode(text);
}

// Each export is resolved under a dummy function-pointer type that is never called. Only
// resolution by module and name is checked here.
TEST(ModulesLoading, ResolvesEveryExport) {
    const std::pair<const char*, const char*> exports[] = {
        {modules::kTxtPack, modules::kStringEditDlg},
        {modules::kTxtPack, modules::kFontEditDlg},
        {modules::kTxtPack, modules::kCarendarSetDlg},
        {modules::kGfxPack, modules::kPenBrushSetDlg},
        {modules::kGfxPack, modules::kPortalSettingDlg},
        {modules::kGfxPack, modules::kPortalSettingDlgEx},
        {modules::kFontPack, modules::kGetTrueType},
    };
    for (const auto& [module, name] : exports) {
        ModuleCall<void (*)()> call(module, name);
        EXPECT_TRUE(call) << module << " " << name;
    }
    // An unknown name must fail to resolve, so the positive results above mean something.
    ModuleCall<void (*)()> missing(modules::kTxtPack, "NoSuchDialog");
    EXPECT_FALSE(missing);
}

// ---- GetTrueType ----------------------------------------------------------

TEST(ModulesFontPack, AppendsSortedFacesWithoutVerticalOnes) {
    // GetTrueType appends face names to the QStringList it is given by pointer. The two integer
    // arguments are passed as 0 and 1 in both calls.
    ModuleCall<GetTrueTypeFn> call(modules::kFontPack, modules::kGetTrueType);
    ASSERT_TRUE(call);
    QStringList names{QStringLiteral("既にある")};
    call.fn()(&names, 0, 1);
    // More than two entries means at least two faces were appended after the one already present.
    ASSERT_GT(names.size(), 2);
    EXPECT_EQ(names.front(), QStringLiteral("既にある"));
    // The appended part must equal its own sorted, de-duplicated copy, so it was already sorted
    // with no repeats.
    const QStringList added = names.mid(1);
    QStringList sorted = added;
    sorted.sort();
    sorted.removeDuplicates();
    EXPECT_EQ(added, sorted);
    // The whole list is checked, including faces added by the module, for a leading '@' and for a
    // trailing foundry tag.
    for (const QString& n : names) {
        EXPECT_FALSE(n.startsWith(QLatin1Char('@'))) << n.toStdString();
        // Each family once, not once a foundry ("Nimbus Sans [urw]").
        EXPECT_FALSE(n.endsWith(QLatin1Char(']'))) << n.toStdString();
    }
    // This face must be offered even where only a substitute is installed.
    // FontResolver::displayName shows such substitutions with an arrow.
    EXPECT_TRUE(names.contains(QStringLiteral("ＭＳ Ｐゴシック")));
    // A family several foundries make is installed under its plain name: it
    // is offered as itself, not as a face drawn by another.
    for (const QString& f : QFontDatabase::families())
        if (f.endsWith(QLatin1Char(']'))) {
            // For each installed family that carries a foundry tag, the bare name must be in the
            // list and must display as itself, with no arrow.
            const QString plain = FontResolver::withoutFoundry(f);
            EXPECT_TRUE(names.contains(plain)) << plain.toStdString();
            EXPECT_EQ(FontResolver::instance().displayName(plain), plain);
        }
    // A face that is not installed displays as its name, an arrow and the family actually used to
    // draw it.
    EXPECT_EQ(FontResolver::instance().displayName(QStringLiteral("HG行書体")),
              QStringLiteral("HG行書体 → IPAPMincho"));
    // A second call adds nothing it already gave.
    const qsizetype before = names.size();
    // The same list is passed again. Names already present, including ones from the first call,
    // must not be appended twice.
    call.fn()(&names, 0, 1);
    EXPECT_EQ(names.size(), before);
}

// ---- StringEditDlg --------------------------------------------------------

TEST(ModulesStringEdit, JoinsLinesWithCrLfAndRefusesWhatDoesNotFit) {
    // size is the output buffer's capacity in bytes, result the expected return, and text the
    // expected NUL-terminated output on success.
    struct Case {
        const char* what;
        int32_t size;
        std::function<void(QDialog&, QPlainTextEdit&)> drive;
        int16_t result;
        QByteArray text;
    } cases[] = {
        {"OK joins lines", 64,
         [](QDialog& f, QPlainTextEdit& e) {
             // The CRLF-joined input arrives in the editor as newline-separated lines.
             EXPECT_EQ(e.toPlainText(), QStringLiteral("一行目\n二行目"));
             e.setPlainText(QStringLiteral("春\n夏\n秋"));
             ok(f);
         },
         kModuleTrue, sjis(QStringLiteral("春\r\n夏\r\n秋"))},
        {"too long stays open with a note", 8,
         [](QDialog& f, QPlainTextEdit& e) {
             // Five characters at two CP932 bytes each make 10 bytes plus a terminator, which
             // cannot fit a buffer of 8.
             e.setPlainText(QStringLiteral("あいうえお"));
             ok(f);
             // Pressing OK on text that does not fit must not close the form. The Warning label
             // becomes visible instead.
             EXPECT_TRUE(f.isVisible());
             EXPECT_TRUE(child<QLabel>(f, "Warning")->isVisibleTo(&f));
             // Cancel is needed to close the form here. Otherwise runDialog would report it left
             // open.
             cancel(f);
         },
         kModuleFalse, QByteArray()},
        {"Esc cancels", 64, [](QDialog& f, QPlainTextEdit&) { pressKey(f, Qt::Key_Escape); },
         kModuleFalse, QByteArray()},
    };
    for (const Case& c : cases) {
        // The buffer is filled with '#' so the failing cases can prove nothing was written to it.
        std::vector<char> out(static_cast<size_t>(c.size), '#');
        const int16_t r = runDialog<StringEditDlgFn>(
            modules::kTxtPack, modules::kStringEditDlg,
            [&](QDialog& f) {
                // An ASSERT inside the lambda only leaves the lambda. The form then stays open and
                // runDialog reports that.
                auto* edit = child<QPlainTextEdit>(f, "Memo");
                ASSERT_NE(edit, nullptr);
                c.drive(f, *edit);
            },
            sjis(QStringLiteral("一行目\r\n二行目")).constData(), out.data(), c.size);
        EXPECT_EQ(r, c.result) << c.what;
        if (c.result) {
            // Building a QByteArray from the raw pointer reads up to the first NUL, so the module
            // must terminate the text inside size bytes.
            EXPECT_EQ(QByteArray(out.data()), c.text) << c.what;
        } else {
            // On a false result the first byte must still be the fill character.
            EXPECT_EQ(out.front(), '#') << c.what;
        }
    }
}

// ---- PenBrushSetDlg -------------------------------------------------------

struct PenBrushValues {
    // Defaults that the dialog must show back. roundNum -1 is the value under which the rounding
    // field stays hidden in the first test.
    int32_t penStyle = 1, penWidth = 3, roundNum = -1;
    uint32_t brushColor = 0x00FF0000;
    int32_t brushStyle = 2;
    uint32_t penColor = 0x000000FF;
};

// The fields are passed by address in the export's parameter order, after a leading 0 and the part
// selector, so the dialog writes straight into v.
int16_t penBrush(int32_t part, PenBrushValues& v, std::function<void(QDialog&)> drive) {
    return runDialog<PenBrushSetDlgFn>(modules::kGfxPack, modules::kPenBrushSetDlg,
                                       std::move(drive), 0, part, &v.penStyle, &v.penWidth,
                                       &v.roundNum, &v.brushColor, &v.brushStyle, &v.penColor);
}

// part 0 shows pen and brush, 1 the pen only and 2 the brush only. Rounding is shown only when
// roundNum is not -1, as in the last case with 30.
TEST(ModulesPenBrush, ShowsThePartsAskedForAndTheRoundingOnlyWhenGiven) {
    struct Case {
        int32_t part, roundNum;
        bool pen, brush, round;
    } cases[] = {{0, -1, true, true, false},
                 {1, -1, true, false, false},
                 {2, -1, false, true, false},
                 {0, 30, true, true, true}};
    for (const Case& c : cases) {
        PenBrushValues v;
        v.roundNum = c.roundNum;
        const int16_t r = penBrush(c.part, v, [&](QDialog& f) {
            expectCompact(f);
            EXPECT_EQ(child<QComboBox>(f, "PenStyle")->isVisibleTo(&f), c.pen) << c.part;
            EXPECT_EQ(child<QWidget>(f, "PenColor")->isVisibleTo(&f), c.pen) << c.part;
            EXPECT_EQ(child<QComboBox>(f, "BrushStyle")->isVisibleTo(&f), c.brush) << c.part;
            EXPECT_EQ(child<QSpinBox>(f, "RoundNum")->isVisibleTo(&f), c.round) << c.roundNum;
            // The controls open on the values passed in: index 1 for pen style 1, width 3 and
            // brush index 2.
            EXPECT_EQ(child<QComboBox>(f, "PenStyle")->currentIndex(), 1);
            EXPECT_EQ(child<QSpinBox>(f, "PenWidth")->value(), 3);
            EXPECT_EQ(child<QComboBox>(f, "BrushStyle")->currentIndex(), 2);
            // Escape rejects the form, so nothing may be written back, roundNum included.
            pressKey(f, Qt::Key_Escape);
        });
        EXPECT_EQ(r, kModuleFalse);
        EXPECT_EQ(v.roundNum, c.roundNum);
        EXPECT_EQ(v.penWidth, 3);
    }
}

TEST(ModulesPenBrush, OkWritesTheEditedValuesWithinLimits) {
    PenBrushValues v;
    v.roundNum = 10;
    const int16_t r = penBrush(0, v, [](QDialog& f) {
        child<QComboBox>(f, "PenStyle")->setCurrentIndex(5);
        // The spin box clamps to its maximum, so 80 is stored as 50.
        child<QSpinBox>(f, "PenWidth")->setValue(80); // beyond the limit of 50
        child<QComboBox>(f, "BrushStyle")->setCurrentIndex(7);
        // Clamped the same way, 500 becomes 200.
        child<QSpinBox>(f, "RoundNum")->setValue(500); // beyond 200
        // Return accepts the form, as the OK button would.
        pressKey(f, Qt::Key_Return);
    });
    EXPECT_EQ(r, kModuleTrue);
    EXPECT_EQ(v.penStyle, 5);
    EXPECT_EQ(v.penWidth, 50);
    EXPECT_EQ(v.brushStyle, 7);
    EXPECT_EQ(v.roundNum, 200);
    // The colours are not touched by the drive, so they must come back unchanged.
    EXPECT_EQ(v.penColor, 0x000000FFu);
    EXPECT_EQ(v.brushColor, 0x00FF0000u);
}

// ---- PortalSettingDlg -----------------------------------------------------

TEST(ModulesPortal, ChoosesTheDataNameFromTheFieldNames) {
    // The field list offered in the data name box, passed by pointer and nullptr in one case.
    const QStringList fields{QStringLiteral("名前"), QStringLiteral("住所1")};
    struct Case {
        const char* what;
        const QStringList* fields;
        std::function<void(QDialog&)> drive;
        int16_t result;
        int32_t rows;
        QString name;
    } cases[] = {
        {"choose a field", &fields,
         [](QDialog& f) {
             // The box opens on the data name passed in, not on the first entry in the list.
             auto* box = child<QComboBox>(f, "DataName");
             EXPECT_EQ(box->currentText(), QStringLiteral("名前"));
             box->setCurrentIndex(box->findText(QStringLiteral("住所1")));
             child<QSpinBox>(f, "Rows")->setValue(12);
             ok(f);
         },
         kModuleTrue, 12, QStringLiteral("住所1")},
        {"no fields: the portal's own name stays on offer", nullptr,
         [](QDialog& f) {
             auto* box = child<QComboBox>(f, "DataName");
             // With nullptr for the fields the box still holds two entries, and the passed name is
             // current.
             EXPECT_EQ(box->count(), 2);
             EXPECT_EQ(box->currentText(), QStringLiteral("名前"));
             // The Rows spin box has a minimum of 1, so 0 is written back as 1.
             child<QSpinBox>(f, "Rows")->setValue(0); // below the limit of 1
             ok(f);
         },
         kModuleTrue, 1, QStringLiteral("名前")},
        {"cancel", &fields, cancel, kModuleFalse, 5, QString()},
    };
    for (const Case& c : cases) {
        // rows and the buffer are reset for each case, so one case's writes cannot satisfy the
        // next.
        int32_t rows = 5;
        std::vector<char> out(64, '#');
        const int16_t r = runDialog<PortalSettingDlgFn>(
            modules::kGfxPack, modules::kPortalSettingDlg, c.drive, &rows,
            sjis(QStringLiteral("名前")).constData(), out.data(), int32_t(64), c.fields);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
        if (c.result) {
            EXPECT_EQ(QByteArray(out.data()), sjis(c.name)) << c.what;
        }
    }
}

// The whole portal: rows, the height of a row, the data name and the
// document's detail file, with the key the detail lines are found by.
TEST(ModulesPortal, TheWholeFormAnswersRowsRowHeightAndDetailFile) {
    const QStringList fields{QStringLiteral("名前")};
    for (const bool accept : {true, false}) {
        TPortalSettings s;
        s.Rows = 5;
        // RowHeight is held in tenths. The spin box shows 75 as 7.5, and 12.3 is written back as
        // 123.
        s.RowHeight = 75;
        s.DataName = QStringLiteral("名前");
        s.DetailFile = QStringLiteral("明細.csv");
        const int16_t r = runDialog<PortalSettingDlgExFn>(
            modules::kGfxPack, modules::kPortalSettingDlgEx,
            [&](QDialog& f) {
                expectCompact(f);
                auto* height = child<QDoubleSpinBox>(f, "RowHeight");
                auto* detail = child<QLineEdit>(f, "DetailFile");
                ASSERT_TRUE(height && detail);
                EXPECT_DOUBLE_EQ(height->value(), 7.5);
                EXPECT_EQ(detail->text(), QStringLiteral("明細.csv"));
                // The note about the key column must name the first column.
                EXPECT_TRUE(child<QLabel>(f, "KeyNote")->text().contains(QStringLiteral("1列目")));
                child<QSpinBox>(f, "Rows")->setValue(8);
                height->setValue(12.3);
                // The path includes a character outside the Basic Multilingual Plane. DetailFile
                // is a QString, so it must come back unaltered.
                detail->setText(QStringLiteral("/home/山田/注文明細😀.csv"));
                accept ? ok(f) : cancel(f);
            },
            &s, &fields);
        EXPECT_EQ(r, accept ? kModuleTrue : kModuleFalse);
        EXPECT_EQ(s.Rows, accept ? 8 : 5);
        EXPECT_EQ(s.RowHeight, accept ? 123 : 75);
        EXPECT_EQ(s.DataName, QStringLiteral("名前"));
        // Whole, whatever its characters: the program judges it.
        EXPECT_EQ(s.DetailFile,
                  accept ? QStringLiteral("/home/山田/注文明細😀.csv") : QStringLiteral("明細.csv"));
    }
    // The older form has no such fields.
    int32_t rows = 3;
    // The older export with an empty data name, a 64-byte buffer and nullptr for the fields.
    std::vector<char> out(64, '#');
    runDialog<PortalSettingDlgFn>(
        modules::kGfxPack, modules::kPortalSettingDlg,
        [](QDialog& f) {
            // findChild is called directly: both widgets exist in the older form but must stay
            // hidden.
            EXPECT_FALSE(f.findChild<QLineEdit*>(QStringLiteral("DetailFile"))->isVisibleTo(&f));
            EXPECT_FALSE(
                f.findChild<QDoubleSpinBox*>(QStringLiteral("RowHeight"))->isVisibleTo(&f));
            ok(f);
        },
        &rows, "", out.data(), int32_t(64), nullptr);
    // OK is pressed without editing Rows, so the 3 passed in comes back.
    EXPECT_EQ(rows, 3);
}

// ---- CarendarSetDlg -------------------------------------------------------

TEST(ModulesCalendar, OkTakesTheSettingsCancelLeavesThemGeometryStays) {
    for (const bool accept : {true, false}) {
        TPriCarendar cal;
        // The bounds and the mm position and width are set first because the dialog must leave
        // this geometry as it is, whether accepted or not.
        cal.SetBounds(40, 50, 300, 200);
        cal.SetMmLeft(100);
        cal.SetMmWidth(900);
        cal.SetYear(2026);
        cal.SetMonth(2);
        const int16_t r = runDialog<CarendarSetDlgFn>(
            modules::kTxtPack, modules::kCarendarSetDlg,
            [&](QDialog& f) {
                expectCompact(f);
                // The week starts on Monday by default.
                EXPECT_EQ(child<QComboBox>(f, "StartYoubi")->currentIndex(), syMon);
                child<QComboBox>(f, "CarenType")->setCurrentIndex(caSchedule);
                child<QComboBox>(f, "StartYoubi")->setCurrentIndex(sySun);
                child<QComboBox>(f, "StepCount")->setCurrentIndex(sc5);
                child<QComboBox>(f, "SidePos")->setCurrentIndex(psRight);
                // 300 is above the spin box maximum, so an accepted form stores 200. A cancelled
                // one keeps the default 14.
                child<QSpinBox>(f, "SameFSize")->setValue(300);
                // The grid is on by default, so after a cancel GridCheck must still be true.
                child<QCheckBox>(f, "GridCheck")->setChecked(false);
                accept ? ok(f) : cancel(f);
            },
            &cal);
        EXPECT_EQ(r, accept ? kModuleTrue : kModuleFalse);
        // The defaults that a cancelled form must leave alone are caNormal, syMon, sc6 and psLeft.
        EXPECT_EQ(cal.CarenType(), accept ? caSchedule : caNormal);
        EXPECT_EQ(cal.StartYoubi(), accept ? sySun : syMon);
        EXPECT_EQ(cal.StepCount(), accept ? sc5 : sc6);
        EXPECT_EQ(cal.SidePos(), accept ? psRight : psLeft);
        EXPECT_EQ(cal.SameFSize(), accept ? 200 : 14);
        EXPECT_EQ(cal.GridCheck(), !accept);
        EXPECT_EQ(cal.BoundsRect(), QRect(40, 50, 300, 200));
        EXPECT_EQ(cal.MmLeft(), 100);
        EXPECT_EQ(cal.MmWidth(), 900);
        EXPECT_EQ(cal.Month(), 2);
        // The grid follows the new week start: 1 Feb 2026 is a Sunday.
        EXPECT_EQ(cal.DayGrid()[accept ? 0 : 6], 1);
    }
}

// January 2027 from Monday: the 1st (Friday) is row 0, column 4, the 11th
// (Coming of Age Day, a Monday) row 2, column 0, and the 5th, a plain
// Tuesday, row 1, column 1. Without the list both holidays are weekdays.
void expectHolidayCells(const QImage& without, const QImage& with) {
    using namespace preview_probe;
    // cell samples the colour at a grid row and column of the grabbed preview, and rgb reduces a
    // palette constant to comparable form.
    ASSERT_EQ(with.size(), QSize(320, 260));
    EXPECT_EQ(cell(with, 0, 4), rgb(kHoliBack));
    EXPECT_EQ(cell(with, 2, 0), rgb(kHoliBack));
    // The ordinary weekday cell matches in both images, so only the holiday cells change.
    EXPECT_EQ(cell(with, 1, 1), rgb(kDayBack[1]));
    EXPECT_EQ(cell(without, 0, 4), rgb(kDayBack[0]));
    EXPECT_EQ(cell(without, 2, 0), rgb(kDayBack[0]));
    EXPECT_EQ(cell(without, 1, 1), rgb(kDayBack[1]));
}

TEST(ModulesCalendar, ThePreviewShowsTheCalendarsHolidays) {
    // January 2027: New Year's Day and Coming of Age Day fall on weekdays.
    // The module is loaded, painted and unloaded twice: the second time
    // must find Qt's font cache as the first one left it.
    std::vector<QImage> shown;
    // Only the holiday list differs between the two passes. Each pass loads and unloads the module
    // through runDialog.
    for (const bool withHolidays : {false, true}) {
        TPriCarendar cal;
        cal.SetBounds(0, 0, 300, 200);
        cal.SetYear(2027);
        cal.SetMonth(1);
        // The holiday list is read from the application folder. Without it no day is marked as a
        // holiday.
        if (withHolidays) cal.LoadHolidays(applicationFolder() + "HolidayList/holiday.dat");
        // A known palette is applied so the pixels can be compared against the probe's constants.
        preview_probe::applyPalette(cal);
        runDialog<CarendarSetDlgFn>(
            modules::kTxtPack, modules::kCarendarSetDlg,
            [&](QDialog& f) {
                // The Preview widget is rendered to an image before the form is cancelled and
                // destroyed.
                shown.push_back(child<QWidget>(f, "Preview")->grab().toImage());
                cancel(f);
            },
            &cal);
    }
    ASSERT_EQ(shown.size(), 2u);
    // The images must differ, which rules out two identical renders that happened to be blank.
    EXPECT_NE(shown[0], shown[1]);
    expectHolidayCells(shown[0], shown[1]);
}

// ---- FontEditDlg ----------------------------------------------------------

TEST(ModulesFontEdit, OkWritesFontAndSettingsCancelLeavesThem) {
    for (const bool accept : {true, false}) {
        TPriLabel settings;
        // The label's text must come back unchanged whether the form is accepted or cancelled.
        settings.SetDataString(QStringLiteral("見本の文字"));
        std::vector<char> name(64, '#');
        // size, style and color are in and out parameters. Style 0 means neither bold nor italic.
        int32_t size = 12, style = 0;
        uint32_t color = 0x00123456;
        const int16_t r = runDialog<FontEditDlgFn>(
            modules::kTxtPack, modules::kFontEditDlg,
            [&](QDialog& f) {
                expectCompact(f);
                // The face is chosen, shown with the font that draws it.
                EXPECT_EQ(child<QComboBox>(f, "FontName")->currentData().toString(),
                          QStringLiteral("ＭＳ 明朝"));
                EXPECT_EQ(child<QComboBox>(f, "FontName")->currentText(),
                          QStringLiteral("ＭＳ 明朝 → IPAMincho"));
                EXPECT_EQ(child<QSpinBox>(f, "FontSize")->value(), 12);
                // The size spin box has a minimum of 6, so 2 is written back as 6.
                child<QSpinBox>(f, "FontSize")->setValue(2); // below 6
                child<QCheckBox>(f, "Bold")->setChecked(true);
                child<QCheckBox>(f, "Italic")->setChecked(true);
                child<QCheckBox>(f, "TransParent")->setChecked(false);
                child<QComboBox>(f, "FontAngle")->setCurrentIndex(faLong);
                child<QComboBox>(f, "SidePos")->setCurrentIndex(psRyoutan);
                child<QComboBox>(f, "LongPos")->setCurrentIndex(tlKintou);
                child<QDoubleSpinBox>(f, "CharSpace")->setValue(3);
                child<QComboBox>(f, "LongSpace")->setCurrentIndex(lsWide);
                child<QCheckBox>(f, "KinsokuCheck")->setChecked(true);
                child<QCheckBox>(f, "LongKanaCheck")->setChecked(true);
                accept ? ok(f) : cancel(f);
            },
            int32_t(1), &settings, sjis(QStringLiteral("ＭＳ 明朝")).constData(), name.data(),
            int32_t(64), &size, &style, &color);
        EXPECT_EQ(r, accept ? kModuleTrue : kModuleFalse);
        EXPECT_EQ(size, accept ? 6 : 12);
        // Bold and italic are returned as OR-ed bits in style.
        EXPECT_EQ(style, accept ? modules::kStyleBold | modules::kStyleItalic : 0);
        // The colour is not edited, so it must come back unchanged.
        EXPECT_EQ(color, 0x00123456u);
        if (accept) {
            // The buffer is checked only on accept. It must hold the same face name, not its
            // display text.
            EXPECT_EQ(QByteArray(name.data()), sjis(QStringLiteral("ＭＳ 明朝")));
        }
        // A cancelled form must leave every TPriLabel setting at its default: transparent, faSide,
        // psLeft, tlTop, spacing 0, lsNormal and both checks off.
        EXPECT_EQ(settings.TransParent(), !accept);
        EXPECT_EQ(settings.FontAngle(), accept ? faLong : faSide);
        EXPECT_EQ(settings.SidePos(), accept ? psRyoutan : psLeft);
        EXPECT_EQ(settings.LongPos(), accept ? tlKintou : tlTop);
        EXPECT_EQ(settings.CharSpace(), accept ? 3 : 0);
        EXPECT_EQ(settings.LongSpace(), accept ? lsWide : lsNormal);
        EXPECT_EQ(settings.KinsokuCheck(), accept);
        EXPECT_EQ(settings.LongKanaCheck(), accept);
        EXPECT_EQ(settings.DataString(), QStringLiteral("見本の文字"));
    }
}

} // namespace
