#pragma once

#include "document/DocumentCore.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriLabel.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/codecs/Codecs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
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

// Runs `answer` on the next modal dialog that opens, from inside its own
// event loop, so a test can drive the real dialog.
inline void onNextModal(std::function<void(QWidget*)> answer, int attempts = 200) {
    QTimer::singleShot(20, [answer, attempts] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            answer(w);
        } else if (attempts > 0) {
            onNextModal(answer, attempts - 1);
        }
    });
}
