#include "app/DialogPolish.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

namespace {

// The columns of QFileSystemModel.
enum Column { kName = 0, kSize = 1, kKind = 2, kDate = 3 };

// Room a window manager takes from a title bar for its icon and buttons.
constexpr int kTitleBarButtons = 140;
// No message box narrower than this, whatever its title and text.
constexpr int kMessageBoxMinWidth = 260;

const char kPolished[] = "velmoraPolished";

} // namespace

void DialogPolish::install() {
    static DialogPolish* filter = nullptr;
    if (filter || !qApp) return;
    filter = new DialogPolish;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

Qt::WindowFlags DialogPolish::dialogFlags(Qt::WindowFlags flags) {
    // Without hints of its own a dialog gets what the window manager gives
    // any window; spelt out, it is a title and a close button. A dialog that
    // chose its buttons (the wizard and the progress box have no close
    // button) keeps its choice.
    if (!(flags & Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    return flags & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                     Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
}

void DialogPolish::polishDialog(QDialog* dialog) {
    if (!dialog->isWindow()) return;
    const Qt::WindowFlags flags = dialogFlags(dialog->windowFlags());
    if (flags == dialog->windowFlags()) return;
    // The native window exists by the time a dialog is shown; overriding the
    // flags and telling the window keeps it from being made again.
    dialog->overrideWindowFlags(flags);
    if (QWindow* window = dialog->windowHandle()) window->setFlags(flags);
}

void DialogPolish::polishMessageBox(QMessageBox* box) {
    // A message box is only as wide as its text; a short text left the
    // window manager too little of the title bar for the title.
    const int title = box->fontMetrics().horizontalAdvance(box->windowTitle()) + kTitleBarButtons;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const int want = std::max(title, kMessageBoxMinWidth);
        if (label->minimumWidth() < want) label->setMinimumWidth(want);
    }
}

void DialogPolish::polishFileDialog(QFileDialog* dialog) {
    // Shown, it is Qt's own dialog rather than the desktop's.
    if (!dialog->proxyModel()) dialog->setProxyModel(new JapaneseFileColumns(dialog));
    // The kinds are longer than Qt's column for them leaves room for.
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        list->header()->setSectionResizeMode(kKind, QHeaderView::ResizeToContents);
    // The side panel keeps folders of earlier runs; one that is gone shows
    // greyed and leads nowhere.
    QList<QUrl> urls;
    for (const QUrl& url : dialog->sidebarUrls())
        if (!url.isLocalFile() || url.toLocalFile().isEmpty() ||
            QFileInfo(url.toLocalFile()).isDir())
            urls << url;
    if (urls != dialog->sidebarUrls()) dialog->setSidebarUrls(urls);
}

QString DialogPolish::sizeText(qint64 bytes) {
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    if (bytes < 1024) return QStringLiteral("%1 バイト").arg(ja.toString(bytes));
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(ja.toString(value, 'f', value < 10 ? 1 : 0),
                                       QLatin1String(units[unit]));
}

QVariant JapaneseFileColumns::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.column() == kName)
        return QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files) return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
    case kSize:
        return info.isDir() ? QString() : DialogPolish::sizeText(info.size());
    case kKind:
        if (info.isDir()) return QStringLiteral("フォルダー");
        if (info.suffix().compare(QLatin1String("tda"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Velmora ドキュメント");
        {
            const QString kind = QIdentityProxyModel::data(index, role).toString();
            // Qt's name for a type nobody described.
            if (kind == QStringLiteral("不明") || kind == QLatin1String("Unknown"))
                return info.suffix().isEmpty()
                           ? QStringLiteral("ファイル")
                           : QStringLiteral("%1 ファイル").arg(info.suffix().toUpper());
            return kind;
        }
    case kDate:
        return QLocale(QLocale::Japanese, QLocale::Japan)
            .toString(info.lastModified(), QStringLiteral("yyyy/MM/dd H:mm"));
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

bool DialogPolish::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        !watched->property(kPolished).toBool()) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
            dialog->setProperty(kPolished, true);
            polishDialog(dialog);
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) polishMessageBox(box);
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) polishFileDialog(files);
        }
    }
    return QObject::eventFilter(watched, event);
}
