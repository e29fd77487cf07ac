#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTimer;
class TLabelSX;

// One template found in a template folder.
struct TTDataUnit {
    QString Path;
    QImage Thumbnail;
    bool NoThumbnail = true;
    QString Number; // the number the template chooser finds it by, or empty
};

// The calendar wizard: templates by paper kind with their thumbnails, and
// the year and month the calendar starts with.
class TCarendarSelectDlg : public QDialog {
    Q_OBJECT
public:
    // Template kinds (paths::templateFolder), in tab order.
    static const std::array<const char*, 5> kFolders;
    static const std::array<const char*, 5> kCaptions;

    explicit TCarendarSelectDlg(QWidget* parent = nullptr);
    ~TCarendarSelectDlg() override;

    // Scans the five folders; false (after saying so) when none holds a
    // template.
    bool Prepare();

    const QString& FilePath() const { return filePath_; }
    int Year() const;
    int Month() const;
    void SetYear(int y);
    void SetMonth(int m);

    // For tests and keyboard users: the tab shown, the templates of a tab.
    int CurrentTab() const;
    void SelectTab(int tab);
    const std::vector<TTDataUnit>& Templates(int tab) const { return lists_[static_cast<size_t>(tab)]; }
    void SelectTemplate(int index);
    QPoint ButtonPosition(int tab, int index) const;
    // The preview: the chosen template as it comes out for the chosen year
    // and month. It follows a change after a moment; UpdatePreviewNow draws
    // it at once.
    void UpdatePreviewNow();
    const QImage& PreviewImage() const { return rendered_; }
    // A template page drawn for a year and start month, fitted into `box`;
    // null when the file cannot be read.
    static QImage RenderTemplate(const QString& path, int year, int month, QSize box);
    // The choice is kept in the settings for the next time.
    void accept() override;
    // The file name without folder and extension.
    static QString NameWithoutExtension(const QString& path);

private:
    bool listFolder(int tab);
    void showTemplate(int tab, int index);
    void tabChanged(int tab);
    void schedulePreview();
    // The tab, template and month chosen last time, when the settings have
    // them and they are still there.
    void restoreLastChoice();

    std::array<std::vector<TTDataUnit>, 5> lists_;
    std::array<bool, 5> hasTemplates_{};
    std::array<QButtonGroup*, 5> groups_{};
    int lastTab_ = 0;
    QString filePath_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* noPreview_ = nullptr;
    TLabelSX* name_ = nullptr;
    QSpinBox* year_ = nullptr;
    QSpinBox* month_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    QImage rendered_;
};

// The name asked for by Save As.
class TSaveTempLateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSaveTempLateDlg(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& t);
    void accept() override;

private:
    class QLineEdit* edit_ = nullptr;
};
