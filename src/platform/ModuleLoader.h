#pragma once

#include <QLibrary>
#include <QString>

// Dialog modules are loaded by name for each use and unloaded right after:
// find the library in the module folder, look up one export, call it, free
// the library. A missing library or export is not an error: the command
// then does nothing.
//
//     ModuleCall<int16_t (*)(int32_t*)> call("dlgpack", "SaveTWAINImageDlg");
//     if (call) ok = call.fn()(&target);
template <typename Fn> class ModuleCall {
public:
    ModuleCall(const QString& module, const char* exportName);
    ~ModuleCall() {
        if (lib_.isLoaded()) lib_.unload();
    }
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

    explicit operator bool() const { return fn_ != nullptr; }
    Fn fn() const { return fn_; }

private:
    QLibrary lib_;
    Fn fn_ = nullptr;
};

// The file a module is loaded from: lib<name>.so in the module folder.
QString modulePath(const QString& module);

// Exported functions answer with a 16-bit boolean: 0 false, all bits set true.
inline bool moduleTrue(int16_t v) { return v != 0; }
constexpr int16_t kModuleTrue = -1;
constexpr int16_t kModuleFalse = 0;

template <typename Fn>
ModuleCall<Fn>::ModuleCall(const QString& module, const char* exportName)
    : lib_(modulePath(module)) {
    if (!lib_.load()) return;
    fn_ = reinterpret_cast<Fn>(lib_.resolve(exportName));
}
