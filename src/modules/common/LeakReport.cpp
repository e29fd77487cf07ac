#include "modules/common/LeakReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>

void modules::reportLeaks(int32_t live, const char* module) {
    if (live <= 0) return;
    const QString title = QStringLiteral("メモリーリークエラー");
    const QString text = QString::number(live) + QStringLiteral(" 回メモリーを解放し忘れています");
    std::fprintf(stderr, "%s: %s: %s\n", module ? module : "module", title.toUtf8().constData(),
                 text.toUtf8().constData());
    std::fflush(stderr);
    // At process exit the application is already gone; on another thread no
    // widget may be made. Test runs switch the box off so they never block.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->thread() != QThread::currentThread()) return;
    if (qEnvironmentVariableIsSet("VELMORA_NO_LEAK_BOX")) return;
    QMessageBox::warning(nullptr, title, text);
}
