#include "canvas/MonthlyPicturesDlg.h"

#include "document/MonthSeries.h"
#include "document/TextSettingsBlock.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

constexpr int kThumb = 96;

// Only a thumbnail is decoded, never the whole photograph.
QIcon thumbnail(const QString& file) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(kThumb, kThumb, Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage img = reader.read();
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

} // namespace

MonthlyPicturesDlg::MonthlyPicturesDlg(bool marked, const QStringList& pictures,
                                       const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setWindowTitle(QStringLiteral("月ごとの写真"));
    auto* root = new QVBoxLayout(this);
    check_ = new QCheckBox(QStringLiteral("月ごとの写真にする（1か月目に1枚目、2か月目に2枚目…）"), this);
    check_->setObjectName(QStringLiteral("Check_Monthly"));
    check_->setChecked(marked);
    root->addWidget(check_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List_Pictures"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kThumb, kThumb));
    list_->setGridSize(QSize(kThumb + 24, kThumb + 36));
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumSize(560, 300);
    root->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("写真を追加..."), "Btn_Add"), &QPushButton::clicked, this,
            &MonthlyPicturesDlg::addClicked);
    connect(button(QStringLiteral("削除"), "Btn_Remove"), &QPushButton::clicked, this,
            [this] {
                qDeleteAll(list_->selectedItems());
                AddPictures({});
            });
    connect(button(QStringLiteral("前へ"), "Btn_Up"), &QPushButton::clicked, this,
            [this] { moveSelected(-1); });
    connect(button(QStringLiteral("後へ"), "Btn_Down"), &QPushButton::clicked, this,
            [this] { moveSelected(1); });
    buttons->addStretch();
    connect(button(QStringLiteral("フォルダーを指定..."), "Btn_Folder"), &QPushButton::clicked, this,
            &MonthlyPicturesDlg::folderClicked);
    root->addLayout(buttons);
    folderLabel_ = new QLabel(this);
    folderLabel_->setWordWrap(true);
    root->addWidget(folderLabel_);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(box);

    AddPictures(pictures);
    updateFolderLabel();
}

QStringList MonthlyPicturesDlg::Pictures() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void MonthlyPicturesDlg::AddPictures(const QStringList& files) {
    for (const QString& f : files) {
        if (list_->count() >= textsettings::kMaxMonthlyPictures) break;
        auto* item = new QListWidgetItem(thumbnail(f), QString(), list_);
        item->setData(Qt::UserRole, f);
        item->setToolTip(f);
    }
    // The month each picture is for, under its thumbnail.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setText(QStringLiteral("%1: %2").arg(i + 1).arg(
            QFileInfo(list_->item(i)->data(Qt::UserRole).toString()).fileName()));
    if (!files.isEmpty()) check_->setChecked(true);
}

void MonthlyPicturesDlg::SetFolder(const QString& folder) {
    folder_ = folder;
    if (!folder.isEmpty()) check_->setChecked(true);
    updateFolderLabel();
}

void MonthlyPicturesDlg::addClicked() {
    const QString start = list_->count() > 0
                              ? QFileInfo(Pictures().last()).absolutePath()
                              : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("写真を追加"), start,
        QStringLiteral("画像ファイル (*.jpg *.jpeg *.png *.gif *.bmp);;JPEG (*.jpg *.jpeg);;PNG "
                       "(*.png);;GIF (*.gif);;BMP (*.bmp)"));
    AddPictures(files);
}

void MonthlyPicturesDlg::folderClicked() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("番号付きの写真のフォルダー"),
        folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                          : folder_);
    if (!folder.isEmpty()) SetFolder(folder);
}

void MonthlyPicturesDlg::moveSelected(int step) {
    const int row = list_->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= list_->count()) return;
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(to, item);
    list_->setCurrentRow(to);
    AddPictures({});
}

void MonthlyPicturesDlg::updateFolderLabel() {
    folderLabel_->setText(
        folder_.isEmpty()
            ? QStringLiteral("フォルダー: なし（一覧にない月はこの写真のまま）")
            : QStringLiteral("フォルダー: %1（一覧にない月は番号の付いたファイル 1, 2 …）").arg(folder_));
}
