#include "platform/Interrupt.h"

#include <atomic>
#include <csignal>

namespace interrupt {
namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may use only lock-free atomics");

void noteSignal(int signal) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
}

} // namespace

void catchStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = noteSignal;
        // Reads and writes carry on where they were; the work notices the
        // request at its next check.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

int requested() {
    return stopSignal.load();
}

} // namespace interrupt
