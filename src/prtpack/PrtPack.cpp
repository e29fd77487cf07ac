// The exports of libprtpack.so. Each makes its form without an owner, runs
// it modally inside the program's application, hands the answer back and
// frees the form before it returns.

#include "modules/common/AllocationCounter.h"
#include "modules/common/ModuleText.h"
#include "platform/ModuleLoader.h"
#include "printing/PrinterChoiceFile.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"
#include "printing/GlabelsCatalogue.h"
#include "prtpack/PaperNewSetting.h"
#include "prtpack/PreviewDialog.h"
#include "prtpack/PrintPaperSetting.h"
#include "prtpack/PrtPackApi.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <type_traits>

#define PRTPACK_EXPORT extern "C" __attribute__((visibility("default")))

using modules::fromCp932;
using modules::haveWidgets;

namespace {

// Picks one of the printers that are not hidden. Widgets and layouts are
// members, so the module frees every block it made itself.
class TFrmPrinterSettingDlg : public QDialog {
public:
    TFrmPrinterSettingDlg()
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
          group_(QStringLiteral(" プリンタ選択 ")), label_(QStringLiteral("プリンタ名")),
          ok_(QStringLiteral("OK")), cancel_(QStringLiteral("キャンセル")) {
        setObjectName(QStringLiteral("TFrmPrinterSettingDlg"));
        setWindowTitle(QStringLiteral("プリンタ設定"));
        setLayout(&root_);
        list_.setObjectName(QStringLiteral("PrinterBox"));
        label_.setBuddy(&list_);
        group_.setLayout(&column_);
        column_.addWidget(&label_);
        column_.addWidget(&list_, 1);
        root_.addWidget(&group_, 1);
        addOkCancelRow(*this, buttons_, ok_, cancel_);
        ok_.setEnabled(false);
        connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
        root_.addLayout(&buttons_);
        TQzPrinter& kit = QzPrinter();
        kit.CheckPrinterSetChange();
        for (int i = 0; i < kit.EnumeratedCount(); ++i)
            if (!(kit.EnumeratedAttributes(i) & TPrinterDevice::kHidden)) {
                list_.addItem(kit.EnumeratedName(i));
                list_.item(list_.count() - 1)->setData(Qt::UserRole, i);
            }
        // OK only once a printer is chosen; the arrow keys choose too.
        connect(&list_, &QListWidget::itemSelectionChanged, this, [this] {
            ok_.setEnabled(list_.currentRow() >= 0 && !list_.selectedItems().isEmpty());
        });
        connect(&list_, &QListWidget::itemActivated, this, [this] {
            if (ok_.isEnabled()) accept();
        });
        list_.setFocus();
        resize(339, 290);
        setFixedSize(size().expandedTo(sizeHint()));
    }
    // Position in the whole enumeration, hidden printers counted; -1 none.
    int chosenIndex() const {
        const QListWidgetItem* item = list_.currentItem();
        if (!item || !item->isSelected()) return -1;
        QApplication::clipboard()->setText(item->text());
        return item->data(Qt::UserRole).toInt();
    }

private:
    QVBoxLayout root_;
    QGroupBox group_;
    QVBoxLayout column_;
    QLabel label_;
    QListWidget list_;
    QHBoxLayout buttons_;
    QPushButton ok_, cancel_;
};

// A printer kit the module made for itself (when the program does not lend
// its own) lives for one call only, like everything else the module makes.
struct OwnKitRelease {
    ~OwnKitRelease() { releaseModuleQzPrinter(); }
};

} // namespace

PRTPACK_EXPORT int16_t PrintPreviewDlg(TPrintPreview* store, const QRect* margins,
                                       const QPoint* paper, uint32_t rectColor, int16_t onePaper,
                                       int32_t leftSpace, int32_t topSpace,
                                       const QStringList* files, const TPriPaper* cards,
                                       const QStringList* notes) {
    const OwnKitRelease release;
    try {
        if (!store || !margins || !paper || !haveWidgets()) return kModuleFalse;
        TfrmPrintPreviewDialog form;
        if (files) form.PrintFileList() << *files;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.SetTopSpace(topSpace);
        form.SetLeftSpace(leftSpace);
        form.SetPreview(store);
        form.SetOnePaper(onePaper != 0);
        form.SetRectColor(rectColor);
        if (cards) form.SetCardPaper(*cards);
        if (notes) form.SetNotes(*notes);
        form.LayOut(QSize(paper->x(), paper->y()), *margins);
        // The sheet is shown as the printer gets it; say which paper that is.
        form.SetPaperCaption(QzPrinter().PaperCaption());
        return form.exec() == QDialog::Accepted ? kModuleTrue : kModuleFalse;
    } catch (...) {
        return kModuleFalse;
    }
}

PRTPACK_EXPORT int16_t PrintDlg(void*, int32_t* first, int32_t* last, uint8_t* all,
                                int32_t* offsets) {
    const OwnKitRelease release;
    try {
        if (!first || !last || !all || !offsets || !haveWidgets()) return kModuleFalse;
        TPrintDlgSX form(true);
        form.SetOffsets(offsets[0], offsets[1]);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        *all = form.PageAllCheck() ? 1 : 0;
        if (!form.PageAllCheck()) {
            *first = form.FirstPage();
            *last = form.LastPage();
        }
        offsets[0] = form.RightOffset();
        offsets[1] = form.DownOffset();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

PRTPACK_EXPORT int16_t PrinterSettingDlg(const char* fileName, int32_t mode) {
    const OwnKitRelease release;
    try {
        if (!fileName) return kModuleFalse;
        const QString file = fromCp932(fileName);
        if (mode == 0) {
            if (!haveWidgets()) return kModuleFalse;
            TFrmPrinterSettingDlg form;
            if (form.exec() != QDialog::Accepted) return kModuleFalse;
            return printerchoice::write(file, form.chosenIndex()) ? kModuleTrue : kModuleFalse;
        }
        if (mode == 1) {
            const std::optional<int32_t> index = printerchoice::read(file);
            if (!index) return kModuleFalse;
            TQzPrinter& kit = QzPrinter();
            // The printer comes with its driver's own defaults.
            if (*index >= 0 && *index < kit.EnumeratedCount()) kit.SetPrinterIndex(*index);
            kit.Refresh();
            return kModuleTrue;
        }
        return kModuleFalse;
    } catch (...) {
        return kModuleFalse;
    }
}

PRTPACK_EXPORT int16_t PrintPaperSettingDlg(const char* fileName, TPriPaper* paper, int32_t* maker,
                                            int32_t* paperPos, int32_t vec,
                                            const char* userFileName) {
    try {
        if (!fileName || !paper || !maker || !paperPos || !haveWidgets()) return kModuleFalse;
        TPrintPaperSetDlg form;
        form.SetVec(vec);
        if (!form.LoadFile(fromCp932(fileName), glabels::defaultFolders(),
                           userFileName ? fromCp932(userFileName) : QString())) {
            // Nothing is printed on a paper the user did not choose: without
            // a list there is no choice, and the user is told why.
            QMessageBox box(QMessageBox::Warning, QStringLiteral("印刷用紙選択"),
                            QStringLiteral("選べる印刷用紙がありません。\n") +
                                form.Problems().join(QLatin1Char('\n')),
                            QMessageBox::Ok);
            box.setObjectName(QStringLiteral("NoCardPaper"));
            box.exec();
            return kModuleFalse;
        }
        // The document's own layout when the list has it, else the paper
        // chosen last.
        if (paper->XCount() <= 0 || !form.SelectLayout(*paper))
            form.SelectPositions(*maker, *paperPos);
        if (form.exec() != QDialog::Accepted || form.PaperIndex() < 0) return kModuleFalse;
        *maker = form.MakerIndex();
        *paperPos = form.PaperIndex();
        paper->Assign(form.PaperObj());
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

PRTPACK_EXPORT int16_t PaperNewSettingDlg(TPriPaper* paper, int32_t mode) {
    if (mode != 0 && mode != 1) return kModuleFalse;
    const OwnKitRelease release;
    try {
        if (!paper || !haveWidgets()) return kModuleFalse;
        TNewTempLateDlg form;
        if (mode == 1) {
            form.TempPaper().Assign(*paper);
            form.SetMode(TNewTempLateDlg::tmChange);
        }
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        paper->Assign(form.TempPaper());
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

PRTPACK_EXPORT int32_t PrtPackLiveAllocations() {
    return modules::liveAllocations();
}

static_assert(std::is_same_v<decltype(&PrintPreviewDlg), PrintPreviewDlgFn>);
static_assert(std::is_same_v<decltype(&PrintDlg), PrintDlgFn>);
static_assert(std::is_same_v<decltype(&PrinterSettingDlg), PrinterSettingDlgFn>);
static_assert(std::is_same_v<decltype(&PrintPaperSettingDlg), PrintPaperSettingDlgFn>);
static_assert(std::is_same_v<decltype(&PaperNewSettingDlg), PaperNewSettingDlgFn>);
static_assert(std::is_same_v<decltype(&PrtPackLiveAllocations), PrtPackLiveAllocationsFn>);
