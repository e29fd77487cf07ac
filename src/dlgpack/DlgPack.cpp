// The exports of libdlgpack.so. Each one makes its form without an owner,
// runs it modally inside the program's application, copies the answer out
// and frees the form before it returns.

#include "dlgpack/CategoryForm.h"
#include "dlgpack/DlgPackApi.h"
#include "dlgpack/NameInputForm.h"
#include "dlgpack/PositionAlign.h"
#include "dlgpack/PositionEditForm.h"
#include "dlgpack/RecordSettingForm.h"
#include "dlgpack/ScanTargetForm.h"
#include "dlgpack/SetTemplateNumForm.h"
#include "dlgpack/StartCheckForm.h"
#include "modules/common/AllocationCounter.h"
#include "modules/common/ModuleText.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"

#include <QApplication>
#include <type_traits>

#define DLGPACK_EXPORT extern "C" __attribute__((visibility("default")))

using namespace dlgpack;
// Text across the boundary and the check for the program's QApplication are
// shared with the other dialog modules.
using modules::copyToBuffer;
using modules::fromCp932;
using modules::haveWidgets;

DLGPACK_EXPORT int16_t StartCheckDlg(int32_t* choice, const char* firstCaption,
                                     const char* secondCaption) {
    if (choice) *choice = 1;
    if (!haveWidgets()) return kModuleFalse;
    StartCheckForm form(fromCp932(firstCaption), fromCp932(secondCaption));
    if (form.exec() != QDialog::Accepted) return kModuleFalse;
    if (choice) *choice = form.choice();
    return kModuleTrue;
}

DLGPACK_EXPORT int16_t SaveTWAINImageDlg(int32_t* target) {
    if (target) *target = 0;
    if (!haveWidgets()) return kModuleFalse;
    ScanTargetForm form;
    if (form.exec() != QDialog::Accepted) return kModuleFalse;
    if (target) *target = form.answer();
    return kModuleTrue;
}

DLGPACK_EXPORT int16_t EditCategory(const char* caption, int32_t table, int32_t* category,
                                    char* /*spare*/, char* nameOut, int32_t size) {
    try {
        if (!category || !haveWidgets()) return kModuleFalse;
        CategoryForm form(fromCp932(caption), table, *category);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        const Category* chosen = form.chosen();
        if (!chosen) return kModuleFalse;
        if (!copyToBuffer(QString::fromUtf16(chosen->name), nameOut, size)) return kModuleFalse;
        *category = chosen->number;
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

DLGPACK_EXPORT int16_t EditDlg(const char* caption, char* nameOut, int32_t size) {
    try {
        if (!haveWidgets()) return kModuleFalse;
        NameInputForm form(fromCp932(caption));
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        return copyToBuffer(form.text(), nameOut, size) ? kModuleTrue : kModuleFalse;
    } catch (...) {
        return kModuleFalse;
    }
}

// Errors are not caught here: the form goes with the stack and the error
// reaches the caller, who has the undo snapshot to fall back on.
DLGPACK_EXPORT int16_t PositionEditDlg(std::vector<TPriBase*>* list) {
    if (!list || list->empty() || !haveWidgets()) return kModuleFalse;
    TPosition_Edit form;
    if (form.exec() != QDialog::Accepted) return kModuleFalse;
    return AlignObjects(*list, form.sideAction(), form.longAction()) ? kModuleTrue : kModuleFalse;
}

DLGPACK_EXPORT int16_t RecordSettingDlg(const char* mainIn, const char* detailIn, char* mainOut,
                                        char* detailOut, int32_t size, int32_t* mode) {
    try {
        if (!mode || !haveWidgets()) return kModuleFalse;
        TfrmRecordSetDialog form;
        form.SetRecordFolder(paths::recordFileFolder());
        form.SetNamesOnly(true);
        form.SetMainFile(fromCp932(mainIn));
        form.SetMeisaiFile(fromCp932(detailIn));
        form.SetPrintMode(*mode);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        // Both names fit, or neither goes out.
        if (!modules::fitsBuffer(form.MainFile(), size) ||
            !modules::fitsBuffer(form.MeisaiFile(), size))
            return kModuleFalse;
        copyToBuffer(form.MainFile(), mainOut, size);
        copyToBuffer(form.MeisaiFile(), detailOut, size);
        *mode = form.PrintMode();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

DLGPACK_EXPORT int16_t RecordSettingDlgEx(TRecordSettings* settings) {
    try {
        if (!settings || !haveWidgets()) return kModuleFalse;
        TfrmRecordSetDialog form;
        form.SetRecordFolder(settings->BrowseFolder.isEmpty() ? paths::recordFileFolder()
                                                              : settings->BrowseFolder);
        form.SetMainFile(settings->MainFile);
        form.SetMeisaiFile(settings->DetailFile);
        form.SetPrintMode(settings->Mode);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        settings->Mode = form.PrintMode();
        settings->MainFile = form.MainFile().trimmed();
        settings->DetailFile = form.MeisaiFile().trimmed();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

DLGPACK_EXPORT int16_t SetTemplateNumDlg(const char* database, int32_t* category, char* pathOut,
                                         int32_t size) {
    try {
        if (!category || !haveWidgets()) return kModuleFalse;
        TSetTemplateNumForm form(*category);
        const bool negative = form.iCategory() < 0;
        if (database && *database && !form.ReadHistory(fromCp932(database))) return kModuleFalse;
        form.Prepare();
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        if (!copyToBuffer(form.sFilePath(), pathOut, size)) return kModuleFalse;
        // Asked for a new document, the caller keeps its category.
        if (!negative || !form.sFilePath().isEmpty()) *category = form.iCategory();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

DLGPACK_EXPORT int32_t DlgPackLiveAllocations() {
    return modules::liveAllocations();
}

// The program calls these through the pointer types of DlgPackApi.h.
static_assert(std::is_same_v<decltype(&StartCheckDlg), StartCheckDlgFn>);
static_assert(std::is_same_v<decltype(&SaveTWAINImageDlg), SaveTWAINImageDlgFn>);
static_assert(std::is_same_v<decltype(&EditCategory), EditCategoryFn>);
static_assert(std::is_same_v<decltype(&EditDlg), EditDlgFn>);
static_assert(std::is_same_v<decltype(&PositionEditDlg), PositionEditDlgFn>);
static_assert(std::is_same_v<decltype(&RecordSettingDlg), RecordSettingDlgFn>);
static_assert(std::is_same_v<decltype(&RecordSettingDlgEx), RecordSettingDlgExFn>);
static_assert(std::is_same_v<decltype(&SetTemplateNumDlg), SetTemplateNumDlgFn>);
static_assert(std::is_same_v<decltype(&DlgPackLiveAllocations), DlgPackLiveAllocationsFn>);
