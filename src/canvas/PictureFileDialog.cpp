#include "canvas/PictureFileDialog.h"

#include "objects/Picture.h"
#include "platform/Paths.h"
#include "platform/codecs/Codecs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QLocale>
#include <QUrl>
#include <QVBoxLayout>

namespace picturedialog {

namespace {

QString& last() {
    static QString folder;
    return folder;
}

constexpr QSize kThumb(200, 200);

// Larger files are not read just for a preview.
constexpr qint64 kMaxPreviewBytes = qint64(64) << 20;

} // namespace

QString filters() {
    // File names on Linux differ by case, so both spellings are listed.
    return QStringLiteral(
        "すべての画像 (*.jpg *.jpeg *.png *.gif *.bmp *.JPG *.JPEG *.PNG *.GIF *.BMP);;"
        "JPEG 画像 (*.jpg *.jpeg *.JPG *.JPEG);;PNG 画像 (*.png *.PNG);;"
        "GIF 画像 (*.gif *.GIF);;BMP 画像 (*.bmp *.BMP)");
}

QString lastFolder() { return last(); }

void setLastFolder(const QString& folder) { last() = folder; }

QString startFolder() {
    if (!last().isEmpty() && QFileInfo(last()).isDir()) return last();
    return paths::picturesFolder();
}

QImage thumbnail(const QString& fileName, QSize box) {
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > kMaxPreviewBytes) return {};
    try {
        TImageType type;
        if (!picture::typeFromExtension(fileName, type)) return {};
        QImage img;
        if (type == imJpg) {
            // Only as much of a large photo as the preview shows.
            QFile f(fileName);
            if (!f.open(QIODevice::ReadOnly)) return {};
            img = codec::decodeJpegScaled(f.readAll(), box);
        } else if (!picture::loadFile(fileName, img, type)) {
            return {};
        }
        if (img.isNull()) return {};
        return img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } catch (...) {
        return {};
    }
}

QString getPictureFile(QWidget* parent, const QString& title, const QStringList& extraFolders) {
    QFileDialog dialog(parent, title, startFolder(), filters());
    dialog.setObjectName(QStringLiteral("PictureFileDialog"));
    // Our own dialog, so the preview can sit in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("種類:"));
    // Qt keeps the side panel of earlier runs; a folder since removed (a
    // build's sozai folder) would show greyed and lead nowhere.
    QList<QUrl> places;
    for (const QUrl& url : dialog.sidebarUrls())
        if (!url.isLocalFile() || url.toLocalFile().isEmpty() ||
            QFileInfo(url.toLocalFile()).isDir())
            places << url;
    for (const QString& f : QStringList{paths::picturesFolder(), QDir::homePath()} + extraFolders) {
        const QUrl url = QUrl::fromLocalFile(f);
        if (!f.isEmpty() && QFileInfo(f).isDir() && !places.contains(url)) places << url;
    }
    dialog.setSidebarUrls(places);

    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(kThumb + QSize(8, 8));
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    auto* caption = new QLabel;
    caption->setObjectName(QStringLiteral("PictureSize"));
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption->setWordWrap(true);
    caption->setFixedWidth(preview->width());
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("プレビュー")));
    column->addWidget(preview);
    column->addWidget(caption);
    column->addStretch();
    // The dialog's own grid: the preview column goes right of the views.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview, caption](const QString& f) {
        const QImage img = thumbnail(f, kThumb);
        if (img.isNull()) {
            preview->setPixmap(QPixmap());
            preview->setText(QFileInfo(f).isFile() ? QStringLiteral("プレビューなし") : QString());
            caption->clear();
            return;
        }
        preview->setPixmap(QPixmap::fromImage(img));
        caption->setText(QLocale(QLocale::Japanese, QLocale::Japan)
                             .formattedDataSize(QFileInfo(f).size(), 1,
                                                QLocale::DataSizeTraditionalFormat));
    });
    // Wide enough for the name, size, kind and date columns and the preview;
    // the columns take the width their contents need, the name the rest.
    dialog.resize(960, 560);
    if (auto* tree = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString file = dialog.selectedFiles().front();
    setLastFolder(QFileInfo(file).absolutePath());
    return file;
}

} // namespace picturedialog
