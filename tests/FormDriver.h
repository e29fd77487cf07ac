#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// Waits for the next modal form and hands it to drive, which must close it.
// A form still open after drive is closed here so a test fails, not hangs.
class FormDriver {
public:
    explicit FormDriver(std::function<void(QDialog&)> drive) : drive_(std::move(drive)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(5);
    }
    bool drove() const { return drove_; }
    bool leftOpen() const { return leftOpen_; }

private:
    void tick() {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!form) return;
        if (drove_) {
            leftOpen_ = true;
            form->done(QDialog::Rejected);
            return;
        }
        drove_ = true;
        drive_(*form);
    }

    std::function<void(QDialog&)> drive_;
    QTimer timer_;
    bool drove_ = false;
    bool leftOpen_ = false;
};
