// The exports of libtxtpack.so. Each makes its form without an owner, runs it
// modally inside the program's application and copies the answer out.

#include "modules/ModulesApi.h"
#include "modules/common/ModuleText.h"
#include "modules/txtpack/CalendarForm.h"
#include "modules/txtpack/FontEditForm.h"
#include "modules/txtpack/StringEditForm.h"
#include "platform/ModuleLoader.h"

#include <type_traits>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace modules;

MODULE_EXPORT int16_t StringEditDlg(const char* currentText, char* buffer, int32_t size) {
    try {
        if (!buffer || size <= 0 || !haveWidgets()) return kModuleFalse;
        StringEditForm form(fromCp932(currentText),
                            [size](const QString& text) { return fitsBuffer(text, size); });
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        return copyToBuffer(form.text(), buffer, size) ? kModuleTrue : kModuleFalse;
    } catch (...) {
        return kModuleFalse;
    }
}

MODULE_EXPORT int16_t CarendarSetDlg(TPriCarendar* calendar) {
    try {
        if (!calendar || !haveWidgets()) return kModuleFalse;
        CalendarForm form(*calendar);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        // The form's copy still holds the calendar's geometry and page: the
        // full assignment changes only the settings.
        calendar->AssignFrom(form.edited(), false);
        calendar->ComputeGrid();
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

MODULE_EXPORT int16_t FontEditDlg(int32_t /*mode*/, TPriLabel* settings, const char* fontName,
                                  char* nameBuffer, int32_t nameSize, int32_t* fontSize,
                                  int32_t* fontStyle, uint32_t* fontColor) {
    try {
        if (!settings || !fontSize || !fontStyle || !fontColor || !haveWidgets())
            return kModuleFalse;
        TFont font = settings->Font();
        font.Name = fromCp932(fontName);
        font.Size = *fontSize;
        font.Bold = (*fontStyle & kStyleBold) != 0;
        font.Italic = (*fontStyle & kStyleItalic) != 0;
        font.Color = *fontColor;
        FontEditForm form(*settings, font);
        if (form.exec() != QDialog::Accepted) return kModuleFalse;
        const TPriLabel& e = form.edited();
        if (!copyToBuffer(e.Font().Name, nameBuffer, nameSize)) return kModuleFalse;
        *fontSize = e.Font().Size;
        *fontStyle = (*fontStyle & ~(kStyleBold | kStyleItalic)) |
                     (e.Font().Bold ? kStyleBold : 0) | (e.Font().Italic ? kStyleItalic : 0);
        *fontColor = e.Font().Color;
        settings->SetTransParent(e.TransParent());
        settings->SetColor(e.Color());
        settings->SetFontAngle(e.FontAngle());
        settings->SetSidePos(e.SidePos());
        settings->SetLongPos(e.LongPos());
        settings->SetCharSpace(e.CharSpace());
        settings->SetLongSpace(e.LongSpace());
        settings->SetKinsokuCheck(e.KinsokuCheck());
        settings->SetLongKanaCheck(e.LongKanaCheck());
        return kModuleTrue;
    } catch (...) {
        return kModuleFalse;
    }
}

static_assert(std::is_same_v<decltype(&StringEditDlg), StringEditDlgFn>);
static_assert(std::is_same_v<decltype(&CarendarSetDlg), CarendarSetDlgFn>);
static_assert(std::is_same_v<decltype(&FontEditDlg), FontEditDlgFn>);
