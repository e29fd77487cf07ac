#include "modules/common/AllocationCounter.h"

#include "modules/common/LeakReport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>

// A dialog module counts the heap blocks its own code allocates, so that a
// dialog which forgets to free something is noticed when the module is
// unloaded. Each module links these objects into itself and so keeps a
// counter of its own. Only code compiled into that module may reach these
// operators: each one is hidden from the dynamic symbol table (the compiler
// ignores a visibility attribute on a replacement operator, the assembler
// does not), and hands the request on to the process-wide operator of the same name. A block that
// crosses the module's edge by mistake (made here, freed inside Qt) is then
// still freed correctly and only the count shows the slip, and a sanitizer
// keeps seeing matching new and delete pairs.

namespace {

constinit std::atomic<int32_t> g_live{0};

// The process-wide definition of one operator, found once by its mangled
// name. Our own definitions are hidden, so the lookup cannot find them.
template <typename Fn> Fn processWide(std::atomic<Fn>& slot, const char* name) {
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
        if (!fn) std::abort();
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

void* counted(void* block) {
    if (block) g_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void released(void* block) {
    if (block) g_live.fetch_sub(1, std::memory_order_relaxed);
}

// The module's file name without folder and ".so", for the report.
const char* moduleName() {
    static char name[64] = "";
    if (name[0]) return name;
    Dl_info info{};
    const char* file = dladdr(reinterpret_cast<const void*>(&g_live), &info) && info.dli_fname
                           ? info.dli_fname
                           : "module";
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    std::snprintf(name, sizeof name, "%s", file);
    if (char* dot = std::strstr(name, ".so")) *dot = '\0';
    return name;
}

// Reads the count at unload. It is made first among the module's static
// objects, so it goes last, after the others have freed what they held.
struct UnloadCheck {
    ~UnloadCheck() { modules::reportLeaks(g_live.load(std::memory_order_relaxed), moduleName()); }
};
__attribute__((init_priority(101))) UnloadCheck g_unloadCheck;

} // namespace

int32_t modules::liveAllocations() {
    return g_live.load(std::memory_order_relaxed);
}

static_assert(sizeof(std::size_t) == sizeof(unsigned long), "the mangled names below use 'm'");

// Each operator below hides its symbol, then forwards to the process-wide
// definition of the same mangled name and counts the result. The list is every
// form of the allocation and release operators a program may replace.
#define MODULE_HIDE(sym) asm(".hidden " #sym)

namespace {
using NewFn = void* (*)(std::size_t);
using NewNothrowFn = void* (*)(std::size_t, const std::nothrow_t&);
using NewAlignedFn = void* (*)(std::size_t, std::align_val_t);
using NewAlignedNothrowFn = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&);
using DeleteFn = void (*)(void*);
using DeleteSizedFn = void (*)(void*, std::size_t);
using DeleteNothrowFn = void (*)(void*, const std::nothrow_t&);
using DeleteAlignedFn = void (*)(void*, std::align_val_t);
using DeleteSizedAlignedFn = void (*)(void*, std::size_t, std::align_val_t);
using DeleteAlignedNothrowFn = void (*)(void*, std::align_val_t, const std::nothrow_t&);
} // namespace

#define MODULE_NEXT(Type, sym)                                                                     \
    static constinit std::atomic<Type> next{nullptr};                                              \
    const Type fn = processWide(next, #sym)

MODULE_HIDE(_Znwm);
void* operator new(std::size_t n) {
    MODULE_NEXT(NewFn, _Znwm);
    return counted(fn(n));
}
MODULE_HIDE(_Znam);
void* operator new[](std::size_t n) {
    MODULE_NEXT(NewFn, _Znam);
    return counted(fn(n));
}
MODULE_HIDE(_ZnwmRKSt9nothrow_t);
void* operator new(std::size_t n, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(NewNothrowFn, _ZnwmRKSt9nothrow_t);
    return counted(fn(n, tag));
}
MODULE_HIDE(_ZnamRKSt9nothrow_t);
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(NewNothrowFn, _ZnamRKSt9nothrow_t);
    return counted(fn(n, tag));
}
MODULE_HIDE(_ZnwmSt11align_val_t);
void* operator new(std::size_t n, std::align_val_t a) {
    MODULE_NEXT(NewAlignedFn, _ZnwmSt11align_val_t);
    return counted(fn(n, a));
}
MODULE_HIDE(_ZnamSt11align_val_t);
void* operator new[](std::size_t n, std::align_val_t a) {
    MODULE_NEXT(NewAlignedFn, _ZnamSt11align_val_t);
    return counted(fn(n, a));
}
MODULE_HIDE(_ZnwmSt11align_val_tRKSt9nothrow_t);
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(NewAlignedNothrowFn, _ZnwmSt11align_val_tRKSt9nothrow_t);
    return counted(fn(n, a, tag));
}
MODULE_HIDE(_ZnamSt11align_val_tRKSt9nothrow_t);
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(NewAlignedNothrowFn, _ZnamSt11align_val_tRKSt9nothrow_t);
    return counted(fn(n, a, tag));
}

MODULE_HIDE(_ZdlPv);
void operator delete(void* p) noexcept {
    MODULE_NEXT(DeleteFn, _ZdlPv);
    released(p);
    fn(p);
}
MODULE_HIDE(_ZdaPv);
void operator delete[](void* p) noexcept {
    MODULE_NEXT(DeleteFn, _ZdaPv);
    released(p);
    fn(p);
}
MODULE_HIDE(_ZdlPvm);
void operator delete(void* p, std::size_t n) noexcept {
    MODULE_NEXT(DeleteSizedFn, _ZdlPvm);
    released(p);
    fn(p, n);
}
MODULE_HIDE(_ZdaPvm);
void operator delete[](void* p, std::size_t n) noexcept {
    MODULE_NEXT(DeleteSizedFn, _ZdaPvm);
    released(p);
    fn(p, n);
}
MODULE_HIDE(_ZdlPvRKSt9nothrow_t);
void operator delete(void* p, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(DeleteNothrowFn, _ZdlPvRKSt9nothrow_t);
    released(p);
    fn(p, tag);
}
MODULE_HIDE(_ZdaPvRKSt9nothrow_t);
void operator delete[](void* p, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(DeleteNothrowFn, _ZdaPvRKSt9nothrow_t);
    released(p);
    fn(p, tag);
}
MODULE_HIDE(_ZdlPvSt11align_val_t);
void operator delete(void* p, std::align_val_t a) noexcept {
    MODULE_NEXT(DeleteAlignedFn, _ZdlPvSt11align_val_t);
    released(p);
    fn(p, a);
}
MODULE_HIDE(_ZdaPvSt11align_val_t);
void operator delete[](void* p, std::align_val_t a) noexcept {
    MODULE_NEXT(DeleteAlignedFn, _ZdaPvSt11align_val_t);
    released(p);
    fn(p, a);
}
MODULE_HIDE(_ZdlPvmSt11align_val_t);
void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
    MODULE_NEXT(DeleteSizedAlignedFn, _ZdlPvmSt11align_val_t);
    released(p);
    fn(p, n, a);
}
MODULE_HIDE(_ZdaPvmSt11align_val_t);
void operator delete[](void* p, std::size_t n, std::align_val_t a) noexcept {
    MODULE_NEXT(DeleteSizedAlignedFn, _ZdaPvmSt11align_val_t);
    released(p);
    fn(p, n, a);
}
MODULE_HIDE(_ZdlPvSt11align_val_tRKSt9nothrow_t);
void operator delete(void* p, std::align_val_t a, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(DeleteAlignedNothrowFn, _ZdlPvSt11align_val_tRKSt9nothrow_t);
    released(p);
    fn(p, a, tag);
}
MODULE_HIDE(_ZdaPvSt11align_val_tRKSt9nothrow_t);
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t& tag) noexcept {
    MODULE_NEXT(DeleteAlignedNothrowFn, _ZdaPvSt11align_val_tRKSt9nothrow_t);
    released(p);
    fn(p, a, tag);
}
