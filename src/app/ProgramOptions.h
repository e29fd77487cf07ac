#pragma once

#include "platform/OptionTable.h"

#include <array>
#include <cstring>

// The options of velmora, written down once: --help, the OPTIONS part of
// man/velmora.1 and the README's list are made from kOptions, and main()
// accepts exactly these and kHidden (plus Qt's own).
namespace programoptions {

inline constexpr std::array<options::Entry, 3> kOptions{{
    {"--no-splash", "", "start without the splash window"},
    {"-h, --help", "", "show this text"},
    {"--version", "", "show the version"},
}};

// Options for the program's own tests and benchmarks, and the generated
// documentation; nobody else needs to read about them. A name ending in
// '=' takes its value after it.
inline constexpr std::array<const char*, 5> kHidden{
    "--save-and-quit=", // save as NAME in the documents folder and end (installation test)
    "--bench-startup",  // the start-up benchmark: end once the page is painted
    "--bench-startup=", // ... or =wizard: once the wizard is
    "--help-man",       // the manual page's generated part
    "--help-markdown",  // the README's generated part
};

// Whether A is one of kOptions' names or kHidden.
inline bool isOption(const char* a) {
    for (const options::Entry& e : kOptions) {
        // "-h, --help": each name of the entry.
        const char* name = e.name;
        while (*name) {
            const char* end = std::strchr(name, ',');
            const size_t n = end ? size_t(end - name) : std::strlen(name);
            if (std::strlen(a) == n && std::strncmp(a, name, n) == 0) return true;
            if (!end) break;
            name = end + 1;
            while (*name == ' ')
                ++name;
        }
    }
    for (const char* h : kHidden) {
        const size_t n = std::strlen(h);
        if (h[n - 1] == '=' ? std::strncmp(a, h, n) == 0 : std::strcmp(a, h) == 0) return true;
    }
    return false;
}

} // namespace programoptions
