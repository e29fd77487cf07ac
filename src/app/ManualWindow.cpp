#include "app/ManualWindow.h"

#include "platform/Paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Until a page of the guide names itself: the menu command's name.
const QString kTitle = QStringLiteral("使い方");
} // namespace

TManualWindow::TManualWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(kTitle);
    resize(860, 860);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("ManualBrowser"));
    // A link out of the guide (a web page, a folder) goes to the desktop;
    // the guide's own pages stay here.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative() || url.scheme().isEmpty()) {
            const QUrl target = browser_->source().resolved(url);
            if (!target.isLocalFile() || target.toLocalFile().startsWith(paths::manualFolder()))
                return browser_->setSource(target);
        }
        QDesktopServices::openUrl(url);
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? kTitle : title);
    });

    auto* back = new QPushButton(QStringLiteral("戻る"), this);
    back->setObjectName(QStringLiteral("BackButton"));
    back->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    auto* contents = new QPushButton(QStringLiteral("目次"), this);
    contents->setObjectName(QStringLiteral("HomeButton"));
    connect(contents, &QPushButton::clicked, this, &TManualWindow::ShowStart);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addLayout(buttons);
}

void TManualWindow::ShowStart() {
    const QString index = paths::manualFolder() + QStringLiteral("index.html");
    if (!QFileInfo(index).isFile()) {
        browser_->setSource(QUrl());
        browser_->setHtml(QStringLiteral("<p>使い方の説明が見つかりません。</p><p>%1</p>")
                              .arg(index.toHtmlEscaped()));
        setWindowTitle(kTitle);
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(index));
}
