#pragma once

#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriLabel.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/codecs/Codecs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// A small installation in a folder of its own: messages, the side bar
// pictures and templates, so the window's tests do not depend on the
// shipped data. The application folder points at it while it lives.
class Installation {
public:
    Installation() {
        root_ = dir_.path() + QLatin1Char('/');
        QDir().mkpath(root_ + "settings");
        const QString built = applicationFolder();
        QFile::copy(built + "settings/outmessage.txt", root_ + "settings/outmessage.txt");
        QDir().mkpath(root_ + "HolidayList");
        QFile::copy(built + "HolidayList/holiday.dat", root_ + "HolidayList/holiday.dat");
        QFile::link(built + "libdlgpack.so", root_ + "libdlgpack.so");
        writeSideImages(7);
        previous_ = built;
        setApplicationFolder(root_);
    }
    ~Installation() { setApplicationFolder(previous_); }

    const QString& root() const { return root_; }

    void writeSideImages(int count) {
        BinaryWriter w;
        w.writeI32(count);
        const QSize sizes[] = {{18, 18}, {18, 18}, {151, 26}, {151, 26}, {211, 610}, {211, 610}, {211, 610}};
        for (int i = 0; i < count; ++i) {
            QImage img(sizes[i % 7], QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 40, 80, 230));
            const QByteArray jpeg = codec::encodeJpeg(img);
            w.writeI64(jpeg.size());
            w.writeBytes(jpeg);
        }
        QFile f(root_ + "settings/stImage.ims");
        f.open(QIODevice::WriteOnly);
        f.write(w.buffer());
    }

    // A one-page A4 template with a calendar of the start month, a second
    // one of the month after, and a year field.
    QString addTemplate(const QString& folder, const QString& name, bool thumbnail = true) {
        QDir().mkpath(root_ + folder);
        DocumentCore doc;
        TPriPaper& p = doc.PrintPaper();
        p.SetPaperVec(1);
        p.SetScreenVec(1);
        p.SetXSize(2100);
        p.SetYSize(2970);
        p.SetXCount(1);
        p.SetYCount(1);
        p.SetXObjSize(2100);
        p.SetYObjSize(2970);
        for (int m = 1; m <= 2; ++m) {
            auto c = std::make_unique<TPriCarendar>();
            c->SetMmLeft(200);
            c->SetMmTop(500 + m * 900);
            c->SetMmWidth(1700);
            c->SetMmHeight(800);
            c->SetMonth(m);
            doc.AppendObject(std::move(c));
        }
        auto year = std::make_unique<TPriField>();
        year->SetCategoryNum(-63);
        year->SetMmLeft(200);
        year->SetMmTop(200);
        year->SetMmWidth(600);
        year->SetMmHeight(200);
        year->SetSameFSize(24);
        doc.AppendObject(std::move(year));
        const QString path = root_ + folder + "/" + name + ".tda";
        doc.SaveTempLateFile(path, 0);
        if (thumbnail) {
            QImage thumb(120, 170, QImage::Format_RGB32);
            thumb.fill(Qt::white);
            thumb.save(root_ + folder + "/" + name + ".jpg");
        }
        return path;
    }

private:
    QTemporaryDir dir_;
    QString root_;
    QString previous_;
};

// Answers the modal dialogs that open while it lives, one step each, in
// order, from inside their own event loops, so a test drives the real
// dialogs. Its timer goes with it, so nothing of it can answer a later
// test's dialog; a dialog beyond the steps is closed so the test fails
// rather than hangs. Callers check done(): every step met its dialog.
class ModalScript {
public:
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> steps)
        : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    bool done() const { return steps_.empty() && unexpected_ == 0; }
    // The dialogs met so far, as "objectName/title", for failure messages.
    std::string seen() const { return seen_.join(QStringLiteral(", ")).toStdString(); }

private:
    void tick() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last_) return;
        last_ = w;
        seen_ << w->objectName() + QLatin1Char('/') + w->windowTitle();
        if (steps_.empty()) {
            ++unexpected_;
            w->close();
            return;
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(w);
    }
    std::deque<std::function<void(QWidget*)>> steps_;
    QStringList seen_;
    QPointer<QWidget> last_;
    int unexpected_ = 0;
    QTimer timer_;
};

// Kept for callers not yet on ModalScript: runs `answer` on the next modal
// dialog within about four seconds. It cannot tell whether it ran; prefer
// ModalScript.
inline void onNextModal(std::function<void(QWidget*)> answer, int attempts = 200) {
    QTimer::singleShot(20, [answer, attempts] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            answer(w);
        } else if (attempts > 0) {
            onNextModal(answer, attempts - 1);
        }
    });
}

// Moves the first object of the page to `left` as the canvas does: one step
// on the undo stack, which is what makes the document modified.
inline void moveFirstObject(DocumentCore& core, int left) {
    TPriBase* first = core.ObjectList().front().get();
    auto step = std::make_unique<TChangeGeometryCommand>(core, std::vector<TPriBase*>{first},
                                                         undotext::Move());
    first->SetMmLeft(left);
    core.Push(std::move(step));
}
