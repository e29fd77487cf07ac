// libsane's test backend drops its reader thread's line buffer when a scan
// is cancelled or fails under it (the thread is killed, not joined), and
// sometimes when the thread is still writing as a scan ends. That is the
// backend's, not ours; the scanner tests keep the backend loaded (see
// SaneFixture.h) so the report names it and this tells it apart. Built into
// the scanning test programs, so it holds however they are started.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}
