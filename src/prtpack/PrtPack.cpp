// The exports of libprtpack.so. Each makes its form without an owner, runs
// it modally inside the program's application, hands the answer back and
// frees the form before it returns.

#include "modules/common/ModuleText.h"
#include "platform/ModuleLoader.h"
#include "printing/PrinterChoiceFile.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"
#include "prtpack/PreviewDialog.h"
#include "prtpack/PrtPackApi.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <type_traits>

#define PRTPACK_EXPORT extern "C" __attribute__((visibility("default")))

using modules::fromCp932;
using modules::haveWidgets;

namespace {

// Picks one of the printers that are not hidden.
class TFrmPrinterSettingDlg : public QDialog {
public:
    TFrmPrinterSettingDlg() {
        setObjectName(QStringLiteral("TFrmPrinterSettingDlg"));
        setWindowTitle(QStringLiteral("プリンタ設定ダイアログ"));
        auto* root = new QVBoxLayout(this);
        auto* group = new QGroupBox(QStringLiteral(" プリンタ選択 "), this);
        auto* g = new QVBoxLayout(group);
        auto* label = new QLabel(QStringLiteral("プリンタ名(&N)"), group);
        list_ = new QListWidget(group);
        list_->setObjectName(QStringLiteral("PrinterBox"));
        label->setBuddy(list_);
        g->addWidget(label);
        g->addWidget(list_);
        root->addWidget(group);
        auto* buttons = new QDialogButtonBox(this);
        ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        ok_->setDefault(true);
        ok_->setEnabled(false);
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        root->addWidget(buttons);
        TQzPrinter& kit = QzPrinter();
        kit.CheckPrinterSetChange();
        for (int i = 0; i < kit.EnumeratedCount(); ++i)
            if (!(kit.EnumeratedAttributes(i) & TPrinterDevice::kHidden)) {
                auto* item = new QListWidgetItem(kit.EnumeratedName(i), list_);
                item->setData(Qt::UserRole, i);
            }
        connect(list_, &QListWidget::itemSelectionChanged, this,
                [this] { ok_->setEnabled(list_->currentRow() >= 0 && !list_->selectedItems().isEmpty()); });
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    }
    // Position in the whole enumeration, hidden printers counted; -1 none.
    int chosenIndex() const {
        const QListWidgetItem* item = list_->currentItem();
        if (!item) return -1;
        QApplication::clipboard()->setText(item->text());
        return item->data(Qt::UserRole).toInt();
    }

private:
    QListWidget* list_;
    QPushButton* ok_;
};

} // namespace

PRTPACK_EXPORT int16_t PrintPreviewDlg(TPrintPreview* store, const QRect* margins, const QPoint* paper,
                                       uint32_t rectColor, int16_t onePaper, int32_t leftSpace,
                                       int32_t topSpace, const QStringList* files) {
    try {
        if (!store || !margins || !paper || !haveWidgets()) return kModuleFalse;
        TfrmPrintPreviewDialog form;
        if (files) form.PrintFileList() << *files;
        if (QScreen* screen = QGuiApplication::primaryScreen()) form.setGeometry(screen->availableGeometry());
        form.SetTopSpace(topSpace);
        form.SetLeftSpace(leftSpace);
        form.SetPreview(store);
        form.SetOnePaper(onePaper != 0);
        form.SetRectColor(rectColor);
        form.LayOut(QSize(paper->x(), paper->y()), *margins);
        return form.exec() == QDialog::Accepted ? kModuleTrue : kModuleFalse;
    } catch (...) {
        return kModuleFalse;
    }
}

PRTPACK_EXPORT int16_t PrintDlg(void*, int32_t* first, int32_t* last, uint8_t* all, int32_t* offsets) {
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

static_assert(std::is_same_v<decltype(&PrintPreviewDlg), PrintPreviewDlgFn>);
static_assert(std::is_same_v<decltype(&PrintDlg), PrintDlgFn>);
static_assert(std::is_same_v<decltype(&PrinterSettingDlg), PrinterSettingDlgFn>);
