// The scanner's dialogs driven like a user, against libsane's test backend.

#include "SaneFixture.h"

#include "imaging/ui/ScanDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until pred holds or ms pass; true when it held.
bool waitUntil(const std::function<bool()>& pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs answer on the next modal dialog, from inside its event loop.
void onModal(std::function<void(QDialog*)> answer) {
    QTimer::singleShot(10, [answer] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            answer(d);
        else
            onModal(answer);
    });
}

QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}

void slowDevice(TScanner& s) {
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-delay"), true));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-delay-duration"), 10000));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit"), true));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit-size"), 2000));
}

// A small scan: a business card at 100 dpi.
void smallScan(QWidget* d) {
    auto* paper = d->findChild<QComboBox*>(QStringLiteral("PaperBox"));
    paper->setCurrentIndex(paper->findText(QStringLiteral("名刺")));
    auto* dpi = d->findChild<QComboBox*>(QStringLiteral("ResolutionBox"));
    dpi->setCurrentIndex(dpi->findData(100));
}

// A scan that runs for seconds on the slow device: A5 at 300 dpi.
void longScan(QWidget* d) {
    auto* paper = d->findChild<QComboBox*>(QStringLiteral("PaperBox"));
    paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
    auto* dpi = d->findChild<QComboBox*>(QStringLiteral("ResolutionBox"));
    dpi->setCurrentIndex(dpi->findData(300));
}

void drag(QWidget* w, QPointF from, QPointF to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(ScanSource, ListsTheDevicesAndTheChoiceBecomesTheSource) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.SetSourceName(QStringLiteral("test:1"));
    QStringList rows;
    QString preselected;
    onModal([&](QDialog* d) {
        auto* list = d->findChild<QTreeWidget*>(QStringLiteral("DeviceList"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(i)->text(c);
            rows << cells.join('|');
        }
        preselected = list->currentItem()->text(3);
        button(d, "RescanButton")->click();
        list->setCurrentItem(list->topLevelItem(0));
        button(d, "OkButton")->click();
    });
    EXPECT_TRUE(SelectSource(nullptr));
    EXPECT_EQ(rows, (QStringList{"Noname|frontend-tester|virtual device|test:0",
                                 "Noname|frontend-tester|virtual device|test:1"}));
    EXPECT_EQ(preselected, QStringLiteral("test:1"));
    EXPECT_EQ(s.SourceName(), QStringLiteral("test:0"));

    onModal([](QDialog* d) { button(d, "CancelButton")->click(); });
    EXPECT_FALSE(SelectSource(nullptr));
    EXPECT_EQ(s.SourceName(), QStringLiteral("test:0"));
}

TEST(ScanSource, NoScannerIsAnErrorBeforeAnyDialog) {
    SaneConfig config(0);
    bool dialog = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { dialog |= QApplication::activeModalWidget() != nullptr; });
    probe.start(5);
    try {
        SelectSource(nullptr);
        FAIL() << "chose a scanner that is not there";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("スキャナーが見つかりません"));
    }
    EXPECT_FALSE(dialog);
}

TEST(ScanDialog, PaperPresetsSetTheAreaFromTheBedsCorner) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.Open(QStringLiteral("test:0"));
    TScanDlg dlg(s);
    auto* paper = dlg.findChild<QComboBox*>(QStringLiteral("PaperBox"));
    QStringList names;
    for (int i = 0; i < paper->count(); ++i)
        names << paper->itemText(i);
    EXPECT_EQ(names, (QStringList{"スキャナー全体", "A4", "A5", "はがき", "L判", "名刺"}));
    const QList<QRectF> expected = {{0, 0, 300, 300}, {0, 0, 210, 297}, {0, 0, 148, 210},
                                    {0, 0, 100, 148}, {0, 0, 89, 127},  {0, 0, 91, 55}};
    for (int i = 0; i < paper->count(); ++i) {
        paper->setCurrentIndex(i);
        EXPECT_EQ(dlg.settings().areaMm, expected[i]) << names[i].toStdString();
    }
    auto* mode = dlg.findChild<QComboBox*>(QStringLiteral("ModeBox"));
    EXPECT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("カラー"));
    auto* dpi = dlg.findChild<QComboBox*>(QStringLiteral("ResolutionBox"));
    EXPECT_EQ(dpi->currentData().toInt(), 300);
}

// The preview scan shows the bed; a drag on it is the area, in millimetres.
TEST(ScanDialog, PreviewThenDragSetsTheArea) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.Open(QStringLiteral("test:0"));
    ASSERT_TRUE(s.SetOption(QStringLiteral("test-picture"), QStringLiteral("Grid")));
    TScanDlg dlg(s);
    dlg.resize(640, 520);
    dlg.show();
    button(&dlg, "PreviewButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !dlg.scanning(); }));
    auto* view = dlg.findChild<TScanAreaView*>(QStringLiteral("AreaView"));
    ASSERT_FALSE(view->preview().isNull());
    // The whole 300 mm bed, at about 500 pixels.
    EXPECT_NEAR(view->preview().height(), 500, 10);
    EXPECT_EQ(view->preview().width(), view->preview().height());

    const QPointF from = view->toWidget(QPointF(20, 30));
    const QPointF to = view->toWidget(QPointF(120, 90));
    drag(view, from, to);
    const QRectF area = dlg.settings().areaMm;
    EXPECT_NEAR(area.left(), 20, 1);
    EXPECT_NEAR(area.top(), 30, 1);
    EXPECT_NEAR(area.width(), 100, 1);
    EXPECT_NEAR(area.height(), 60, 1);
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("PaperBox"))->currentText(),
              QStringLiteral("ユーザー指定"));
    if (qEnvironmentVariableIsSet("VELMORA_SCAN_SHOT"))
        dlg.grab().save(qEnvironmentVariable("VELMORA_SCAN_SHOT"));
}

// The scan runs on a worker: the progress bar moves while the dialog's own
// event loop runs; the picture is the area at the chosen resolution.
TEST(ScanDialog, ScanShowsProgressAndReturnsThePicture) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.Open(QStringLiteral("test:0"));
    slowDevice(s);
    TScanDlg dlg(s);
    auto* paper = dlg.findChild<QComboBox*>(QStringLiteral("PaperBox"));
    paper->setCurrentIndex(paper->findText(QStringLiteral("名刺")));
    auto* dpi = dlg.findChild<QComboBox*>(QStringLiteral("ResolutionBox"));
    dpi->setCurrentIndex(dpi->findData(200));
    QList<int> shown;
    QObject::connect(dlg.findChild<QProgressBar*>(QStringLiteral("ProgressBar")),
                     &QProgressBar::valueChanged, [&](int v) { shown << v; });
    QTimer::singleShot(0, [&] { button(&dlg, "ScanButton")->click(); });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 1000; }))
        << shown.size();
    EXPECT_EQ(shown.last(), 1000);
    EXPECT_EQ(dlg.picture().Width(), int(200 * 91 / 25.4));
    EXPECT_EQ(dlg.picture().Height(), int(200 * 55 / 25.4));
}

TEST(ScanDialog, CancelStopsTheDeviceAndAcquireReportsIt) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.SetSourceName(QStringLiteral("test:0"));
    s.Open(QStringLiteral("test:0"));
    slowDevice(s);
    onModal([](QDialog* d) {
        longScan(d);
        button(d, "ScanButton")->click();
        auto* bar = d->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        waitUntil([&] { return bar->value() > 0; });
        button(d, "CancelButton")->click();
    });
    TBigBitmap bmp;
    QElapsedTimer t;
    t.start();
    try {
        Acquire(bmp, true, nullptr);
        FAIL() << "no cancel";
    } catch (const EScanCancelled& e) {
        EXPECT_EQ(e.message(), QStringLiteral("キャンセルされました"));
    }
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(bmp.Empty());

    // Closing the window mid-scan stops the device too, and is no error.
    onModal([](QDialog* d) {
        longScan(d);
        button(d, "ScanButton")->click();
        auto* bar = d->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
        waitUntil([&] { return bar->value() > 0; });
        d->close();
    });
    EXPECT_FALSE(Acquire(bmp, true, nullptr));
}

TEST(ScanDialog, AFailingDeviceEndsTheScanWithItsText) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.SetSourceName(QStringLiteral("test:0"));
    s.Open(QStringLiteral("test:0"));
    ASSERT_TRUE(
        s.SetOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR")));
    onModal([](QDialog* d) {
        smallScan(d);
        button(d, "ScanButton")->click();
    });
    TBigBitmap bmp;
    try {
        Acquire(bmp, true, nullptr);
        FAIL() << "no error";
    } catch (const EScanCancelled&) {
        FAIL() << "reported as cancelled";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("転送中にエラー発生\nSANE: Error during device I/O"));
    }
}
