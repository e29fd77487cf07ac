#pragma once

// A request to stop by signal (SIGINT, SIGTERM, SIGHUP) for a process that
// has files to clean up: the handler only notes the signal, and long work
// asks for it at its own pace and unwinds as if cancelled, so temporary
// folders and half-written outputs go away through their destructors. A
// second signal while that happens is noted the same way and changes
// nothing. Only the command-line tool catches these signals; in the
// program nothing is ever requested.
namespace interrupt {

// Installs the handlers; a signal that was ignored when the process started
// (a job started in the background) stays ignored.
void catchStopSignals();

// The signal that asked the process to stop first, or 0.
int requested();

} // namespace interrupt
