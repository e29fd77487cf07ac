// The Scan command from the main window, end to end: libsane's test backend,
// our source and scan dialogs, dlgpack's target question, and the picture
// on the page as a new image object or as the background.

#include "AppFixture.h"
#include "imaging/SaneFixture.h"

#include "app/MainWindow.h"
#include "canvas/PriPaint.h"
#include "objects/PriImage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers the modal dialogs that open, one handler each, in order.
class Modals {
public:
    // Polls every 10 ms for a new modal dialog, because the code under test blocks in each
    // dialog's own event loop and only timer events can reach the test while it waits.
    explicit Modals(std::deque<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    // True once every handler has been used, which shows the dialogs opened in the expected number
    // and order.
    bool done() const { return steps_.empty(); }
    // Each entry is "objectName/windowTitle", in the order the dialogs opened, so a failing test
    // can print which dialogs actually appeared.
    QStringList seen() const { return seen_; }

private:
    void tick() {
        QWidget* w = QApplication::activeModalWidget();
        // A dialog that is still open is not handled twice. Because last_ is a QPointer, it goes
        // null once that dialog is destroyed, so a later dialog at the same address still counts
        // as new.
        if (!w || w == last_) return;
        last_ = w;
        seen_ << w->objectName() + QLatin1Char('/') + w->windowTitle();
        if (steps_.empty()) {
            w->close(); // something unexpected: end it so the test fails, not hangs
            return;
        }
        // The handler is taken off the queue before it runs. If it opens a nested modal, the next
        // tick then hands that dialog the following handler.
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(w);
    }
    std::deque<std::function<void(QWidget*)>> steps_;
    QStringList seen_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

void clickNamed(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    // A failed assertion only returns from this helper, so the calling handler goes on after it.
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

void clickText(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (b->text() == text) return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The source dialog: test:0.
std::function<void(QWidget*)> chooseTest0() {
    return [](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TScanSourceDlg"));
        clickNamed(w, "OkButton");
    };
}

// The scan dialog: colour, 100 dpi, a postcard.
std::function<void(QWidget*)> scanPostcard() {
    return [](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TScanDlg"));
        auto* paper = w->findChild<QComboBox*>(QStringLiteral("PaperBox"));
        // If the entry is absent, findText returns -1 and setCurrentIndex(-1) leaves no paper
        // selected, so the scan then runs without it.
        paper->setCurrentIndex(paper->findText(QStringLiteral("はがき")));
        auto* dpi = w->findChild<QComboBox*>(QStringLiteral("ResolutionBox"));
        // findData matches the item data rather than its text, so the entry must carry the integer
        // 100.
        dpi->setCurrentIndex(dpi->findData(100));
        clickNamed(w, "ScanButton");
    };
}

std::function<void(QWidget*)> target(const char16_t* button) {
    return [button](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("画像貼り付け選択"));
        clickText(w, QString::fromUtf16(button));
    };
}

std::function<void(QWidget*)> messageSays(const QString& text, QString* shown = nullptr) {
    return [text, shown](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(box->text(), text);
        // The optional out pointer lets a caller keep the text that was shown after the box is
        // gone.
        if (shown) *shown = box->text();
        box->accept();
    };
}

struct ScanRig {
    // Members are built in declaration order, so the SANE configuration exists before the
    // installation and the window. path and the start call come later, in the body.
    ScanRig(int devices = 2) : config(devices) {
        path = inst.addTemplate("Template/A4", "wall");
        TPrintMainForm::StartOptions o;
        o.interactive = false;
        o.choice = 1;
        o.file = path;
        o.year = 2027;
        o.month = 1;
        started = window.Start(o);
        // With zero devices no scanner is opened, which leaves the no-scanner path for the scan
        // command to report.
        if (devices > 0) {
            TScanner& s = ScannerInstance();
            s.Open(QStringLiteral("test:0"));
            s.SetOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
        }
    }
    bool scan() { return window.ScanCommand(); }
    SaneConfig config;
    Installation inst;
    QString path;
    TPrintMainForm window;
    bool started = false;
};

// The quarter of a postcard scanned at 100 dpi.
QSize postcardQuarter() {
    // Each side is truncated to whole pixels before it is quartered: 100 mm gives int(393.7) =
    // 393, then 393 / 4 = 98. 148 mm gives 582 / 4 = 145, so the size is 98×145.
    return QSize(int(100 * 100 / 25.4) / 4, int(100 * 148 / 25.4) / 4);
}

} // namespace

TEST(AppScan, IntoANewImageObject) {
    ScanRig rig;
    ASSERT_TRUE(rig.started);
    const size_t before = rig.window.Canvas()->Core().ObjectList().size();
    // The handlers must match the dialogs in the order they open: source, scan settings, then the
    // target question.
    Modals script({chooseTest0(), scanPostcard(), target(u"画像オブジェクト")});
    EXPECT_TRUE(rig.scan());
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    const auto& objects = rig.window.Canvas()->Core().ObjectList();
    ASSERT_EQ(objects.size(), before + 1);
    // The image is taken from the back of the list, where the new object is expected to have been
    // appended.
    auto* image = dynamic_cast<TPriImage*>(objects.back().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->BaseBmp().size(), postcardQuarter());
    // The picture is the scan: scanimage's reading of the same postcard,
    // every fourth pixel of every fourth row.
    const QImage ref = rig.config.scanimage({"--mode", "Color", "--resolution", "100", "-x", "100",
                                             "-y", "148", "--test-picture", "Color pattern"});
    ASSERT_FALSE(ref.isNull());
    QImage quarter(postcardQuarter(), QImage::Format_RGB32);
    // The reference is sampled by nearest-neighbour integer scaling. If ref is 393 wide, x = 1
    // reads column 1 * 393 / 98 = 4.
    for (int y = 0; y < quarter.height(); ++y)
        for (int x = 0; x < quarter.width(); ++x)
            quarter.setPixel(
                x, y,
                ref.pixel(x * ref.width() / quarter.width(), y * ref.height() / quarter.height()));
    // A difference of zero requires the placed picture to match the sampled reference exactly.
    EXPECT_EQ(maxDifference(image->BaseBmp(), quarter), 0);
    // The device chosen is remembered for the settings file.
    EXPECT_EQ(rig.window.ScanDevice(), QStringLiteral("test:0"));
    // Nothing left behind in the installation's folder.
    EXPECT_FALSE(QFile::exists(rig.inst.root() + "temp/a.bmp"));
    // A screenshot is saved only when the environment variable names a file, so ordinary runs
    // write nothing.
    if (qEnvironmentVariableIsSet("VELMORA_SCAN_SHOT"))
        rig.window.grab().save(qEnvironmentVariable("VELMORA_SCAN_SHOT"));
}

TEST(AppScan, IntoTheBackground) {
    ScanRig rig;
    ASSERT_TRUE(rig.started);
    const size_t before = rig.window.Canvas()->Core().ObjectList().size();
    Modals script({chooseTest0(), scanPostcard(), target(u"背景")});
    EXPECT_TRUE(rig.scan());
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    // Scanning into the background must not add an object. Only the background bitmap changes, to
    // the quartered size.
    EXPECT_EQ(rig.window.Canvas()->Core().ObjectList().size(), before);
    const QImage back = rig.window.Canvas()->Core().BackObject().BackBmp();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), postcardQuarter());
}

TEST(AppScan, NoScannerIsSaid) {
    ScanRig rig(0);
    ASSERT_TRUE(rig.started);
    // The message box is the only dialog expected here. Any other dialog would find the queue
    // empty and be closed.
    Modals script({messageSays(QStringLiteral("スキャナーが見つかりません"))});
    EXPECT_FALSE(rig.scan());
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
}

// A device that fails mid-transfer (unplugged) is told; nothing lands.
TEST(AppScan, AFailedTransferIsSaidAndNothingChanges) {
    ScanRig rig;
    ASSERT_TRUE(rig.started);
    // The test backend then returns the chosen status from its reads, so the failure happens
    // during the transfer and not before it.
    ASSERT_TRUE(ScannerInstance().SetOption(QStringLiteral("read-return-value"),
                                            QStringLiteral("SANE_STATUS_IO_ERROR")));
    const size_t before = rig.window.Canvas()->Core().ObjectList().size();
    Modals script(
        {chooseTest0(), scanPostcard(),
         messageSays(QStringLiteral("転送中にエラー発生\nSANE: Error during device I/O"))});
    EXPECT_FALSE(rig.scan());
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    EXPECT_EQ(rig.window.Canvas()->Core().ObjectList().size(), before);
    // A null background bitmap shows that the failed scan did not place anything there either.
    EXPECT_TRUE(rig.window.Canvas()->Core().BackObject().BackBmp().isNull());
}

// Closing the target question drops the scan; closing the scan dialog too.
TEST(AppScan, ClosingADialogOnTheWayAddsNothing) {
    ScanRig rig;
    ASSERT_TRUE(rig.started);
    const size_t before = rig.window.Canvas()->Core().ObjectList().size();
    {
        Modals script({chooseTest0(), scanPostcard(), [](QWidget* w) { w->close(); }});
        EXPECT_FALSE(rig.scan());
        EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    }
    {
        // Closing the scan dialog ends the run after only two dialogs. No target question follows.
        Modals script({chooseTest0(), [](QWidget* w) { clickNamed(w, "CloseButton"); }});
        EXPECT_FALSE(rig.scan());
        EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    }
    EXPECT_EQ(rig.window.Canvas()->Core().ObjectList().size(), before);
}
