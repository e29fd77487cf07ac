// The exports of libgfxpack.so. Each makes its form without an owner, runs it
// modally inside the program's application and copies the answer out.

#include "modules/ModulesApi.h"
#include "modules/common/ModuleText.h"
#include "modules/gfxpack/PenBrushForm.h"
#include "modules/gfxpack/PortalForm.h"
#include "platform/ModuleLoader.h"

#include <type_traits>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace modules;

MODULE_EXPORT int16_t PenBrushSetDlg(int32_t /*mode*/, int32_t part, int32_t* penStyle,
                                     int32_t* penWidth, int32_t* roundNum, uint32_t* brushColor,
                                     int32_t* brushStyle, uint32_t* penColor) {
    try {
        if (!penStyle || !penWidth || !roundNum || !brushColor || !brushStyle || !penColor ||
            !haveWidgets())
            return kModuleFalse;
        PenBrush v{*penStyle, *penWidth, *penColor, *brushStyle, *brushColor, *roundNum};
        PenBrushForm form(part, v);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        v = form.value();
        *penStyle = v.penStyle;
        *penWidth = v.penWidth;
        *penColor = v.penColor;
        *brushStyle = v.brushStyle;
        *brushColor = v.brushColor;
        *roundNum = v.roundNum;
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

MODULE_EXPORT int16_t PortalSettingDlg(int32_t* rows, const char* dataName, char* buffer,
                                       int32_t size, const QStringList* fieldNames) {
    try {
        if (!rows || !haveWidgets()) return kModuleFalse;
        PortalForm form(*rows, fromCp932(dataName), fieldNames ? *fieldNames : QStringList());
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        if (!copyToBuffer(form.dataName(), buffer, size)) return kModuleFalse;
        *rows = form.rows();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

MODULE_EXPORT int16_t PortalSettingDlgEx(TPortalSettings* settings, const QStringList* fieldNames) {
    try {
        if (!settings || !haveWidgets()) return kModuleFalse;
        PortalForm form(*settings, fieldNames ? *fieldNames : QStringList());
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        settings->Rows = form.rows();
        settings->RowHeight = form.rowHeight();
        settings->DataName = form.dataName();
        settings->DetailFile = form.detailFile().trimmed();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

static_assert(std::is_same_v<decltype(&PenBrushSetDlg), PenBrushSetDlgFn>);
static_assert(std::is_same_v<decltype(&PortalSettingDlgEx), PortalSettingDlgExFn>);
static_assert(std::is_same_v<decltype(&PortalSettingDlg), PortalSettingDlgFn>);
