// Leaving a document never loses it unasked: the save question comes only
// when something changed, offers キャンセル, and Esc or the box's close button
// mean キャンセル. The start choice stays until the user has a document or
// cancels it. A second start brings the running window to the front.

#include "AppFixture.h"

#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers the modal windows that open, one step each, in order, and keeps
// what each one was.
class Answers {
public:
    explicit Answers(std::deque<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    bool done() const { return steps_.empty(); }
    const QStringList& seen() const { return seen_; }

private:
    void tick() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last_) return;
        last_ = w;
        auto* box = qobject_cast<QMessageBox*>(w);
        seen_ << (box ? box->text() : QString::fromLatin1(w->metaObject()->className()));
        if (steps_.empty()) {
            w->close(); // unexpected: ends it so the test fails, not hangs
            return;
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(w);
    }
    std::deque<std::function<void(QWidget*)>> steps_;
    QStringList seen_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

void pressText(QWidget* w, const QString& text) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text().remove('&').remove(QStringLiteral("(Y)")).remove(QStringLiteral("(N)")) ==
            text) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
    w->close();
}

QStringList buttonTexts(QWidget* w) {
    QStringList out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) out << b->text();
    out.sort();
    return out;
}

void escape(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void rejectDialog(QWidget* w) {
    QMetaObject::invokeMethod(static_cast<QDialog*>(w), "reject");
}

TPrintMainForm::StartOptions templateStart(const QString& path) {
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = path;
    o.year = 2027;
    o.month = 4;
    return o;
}

// Closing, opening and starting anew ask the one question.
const QString kSaveQuestion = QStringLiteral("現在の内容を保存しますか？");

} // namespace

TEST(AppLeave, NoQuestionWithoutAChangeAndNoneRightAfterASave) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    EXPECT_FALSE(w.IsModified());
    {
        // Open goes straight to the file dialog.
        Answers a({rejectDialog});
        w.OpenFile();
        EXPECT_TRUE(a.done());
        EXPECT_EQ(a.seen(), QStringList{QStringLiteral("QFileDialog")});
    }
    DocumentCore& core = w.Canvas()->Core();
    moveFirstObject(core, 333);
    EXPECT_TRUE(w.IsModified());
    {
        Answers a({[](QWidget* box) { box->close(); }}); // "saved"
        ASSERT_TRUE(w.SaveAsName(QStringLiteral("四月から")));
    }
    EXPECT_FALSE(w.IsModified());
    {
        Answers a({rejectDialog});
        w.OpenFile();
        EXPECT_EQ(a.seen(), QStringList{QStringLiteral("QFileDialog")});
    }
    // A change and its undoing is no change.
    moveFirstObject(core, 334);
    EXPECT_TRUE(w.IsModified());
    ASSERT_TRUE(core.Undo());
    EXPECT_FALSE(w.IsModified());
    // Closing an unchanged document asks nothing.
    Answers a({});
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(a.seen().isEmpty()) << a.seen().join(',').toStdString();
}

TEST(AppLeave, EscAndTheBoxCloseButtonCancelAndKeepTheChangedDocument) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    w.show();
    moveFirstObject(w.Canvas()->Core(), 444);
    const struct {
        const char* what;
        std::function<void(QWidget*)> answer;
    } cancels[] = {{"Esc", escape},
                   {"close button", [](QWidget* box) { box->close(); }},
                   {"キャンセル", [](QWidget* box) { pressText(box, QStringLiteral("キャンセル")); }}};
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.what);
        QStringList buttons;
        Answers a({[&](QWidget* box) {
            buttons = buttonTexts(box);
            c.answer(box);
        }});
        EXPECT_FALSE(w.close());
        EXPECT_EQ(a.seen(), QStringList{kSaveQuestion});
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)"),
                                        QStringLiteral("キャンセル")}));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Canvas()->Core().ObjectList().front()->MmLeft(), 444);
    }
    // Open's question: キャンセル stays with the document, no file dialog.
    {
        Answers a({escape});
        w.OpenFile();
        EXPECT_EQ(a.seen(), QStringList{kSaveQuestion});
        EXPECT_EQ(w.Canvas()->Core().ObjectList().front()->MmLeft(), 444);
    }
    // いいえ leaves without saving.
    Answers a({[](QWidget* box) { pressText(box, QStringLiteral("いいえ")); }});
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(QDir(inst.root() + "UserData").exists());
}

TEST(AppLeave, YesWhoseSaveIsCancelledStaysInTheDocument) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    w.show();
    moveFirstObject(w.Canvas()->Core(), 555);
    // はい, then the name dialog of Save As cancelled: nothing is stored, so
    // the window must not close.
    Answers a({[](QWidget* box) { pressText(box, QStringLiteral("はい")); }, rejectDialog});
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(a.done());
    EXPECT_TRUE(w.isVisible());
}

TEST(AppStart, CancellingTheOpenDialogGoesBackToTheStartChoice) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    auto chooseSaved = [](QWidget* dlg) {
        auto radios = dlg->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 2);
        radios[1]->setChecked(true);
        pressText(dlg, QStringLiteral("OK"));
    };
    {
        TPrintMainForm w;
        Answers a({chooseSaved, rejectDialog, [](QWidget* dlg) {
                       pressText(dlg, QStringLiteral("キャンセル"));
                   }});
        EXPECT_FALSE(w.Start());
        EXPECT_TRUE(a.done());
        ASSERT_EQ(a.seen().size(), 3);
        EXPECT_EQ(a.seen()[1], QStringLiteral("QFileDialog"));
        EXPECT_EQ(a.seen()[2], a.seen()[0]); // the start choice again
    }
    // After going back, choosing a file opens it.
    TPrintMainForm w;
    Answers a({chooseSaved, rejectDialog, chooseSaved, [t](QWidget* dlg) {
                   auto* files = static_cast<QFileDialog*>(dlg);
                   files->selectFile(t);
                   QMetaObject::invokeMethod(files, "accept");
               }});
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(a.done());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall"));
}

// A document that cannot be read, chosen at start, is named in a message and
// the user chooses again; the program goes on.
TEST(AppStart, AnUnreadableDocumentFromTheOpenDialogIsSaidAndTheChoiceComesBack) {
    Installation inst;
    const QString good = inst.addTemplate("Template/A4", "wall");
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    const struct {
        const char* what;
        QByteArray content;
        QString reason;
    } cases[] = {
        {"not a document", QByteArray("PNG? no, just words"), QStringLiteral("壊れています")},
        {"cut short", bytes.left(bytes.size() / 2), QStringLiteral("壊れています")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bad = inst.root() + QStringLiteral("壊れた.tda");
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        auto chooseSaved = [](QWidget* dlg) {
            auto radios = dlg->findChildren<QRadioButton*>();
            ASSERT_EQ(radios.size(), 2);
            radios[1]->setChecked(true);
            pressText(dlg, QStringLiteral("OK"));
        };
        auto pick = [](const QString& path) {
            return [path](QWidget* dlg) {
                auto* files = static_cast<QFileDialog*>(dlg);
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            };
        };
        QString message;
        TPrintMainForm w;
        Answers a({chooseSaved, pick(bad),
                   [&](QWidget* box) {
                       message = static_cast<QMessageBox*>(box)->text();
                       box->close();
                   },
                   chooseSaved, pick(good)});
        ASSERT_TRUE(w.Start());
        EXPECT_TRUE(a.done());
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(bad))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        ASSERT_GE(a.seen().size(), 4);
        EXPECT_EQ(a.seen()[3], a.seen()[0]); // the start choice again
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall"));
    }
}

// The same for a document given on the command line: the message, then the
// window without a document, from which another can be opened.
TEST(AppStart, AnUnreadableDocumentFromTheCommandLineLeavesAnEmptyWindow) {
    Installation inst;
    const QString good = inst.addTemplate("Template/A4", "wall");
    const QString bad = inst.root() + QStringLiteral("壊れた.tda");
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(64, '\x7f'));
    out.close();
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 2;
    o.file = bad;
    QString message;
    TPrintMainForm w;
    {
        Answers a({[&](QWidget* box) {
            message = static_cast<QMessageBox*>(box)->text();
            box->close();
        }});
        ASSERT_TRUE(w.Start(o));
        EXPECT_TRUE(a.done());
    }
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("ファイル %1 を開けません。").arg(QDir::toNativeSeparators(bad))))
        << message.toStdString();
    w.show();
    ASSERT_NE(w.Canvas(), nullptr);
    EXPECT_TRUE(w.Canvas()->TempLatePath().isEmpty());
    EXPECT_TRUE(w.Canvas()->Core().ObjectList().empty());
    EXPECT_FALSE(w.IsModified());
    // Opening the bad file from the menu says so too and keeps the window.
    {
        QString again;
        Answers a({[&](QWidget* box) {
            again = static_cast<QMessageBox*>(box)->text();
            box->close();
        }});
        w.OpenPath(bad);
        EXPECT_TRUE(again.contains(QStringLiteral("壊れています"))) << again.toStdString();
    }
    Answers a({});
    w.OpenPath(good);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall"));
    EXPECT_FALSE(w.Canvas()->Core().ObjectList().empty());
}

