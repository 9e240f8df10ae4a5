// Linked into every program of a leak-check build (ZQ_LSAN): the leak
// checker's defaults, under whatever environment a test starts the program.
//
// Stacks are walked with the unwind tables, as the sanitizer build's
// programs under test walk them: Qt, fontconfig and the X and D-Bus
// libraries are built without frame pointers, and only a whole stack shows
// that an allocation is one those libraries keep for the life of the
// process. The suppressions are those of the test folders' lsan.supp files
// together, each naming a function of those libraries, none of ours.

extern "C" {

__attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    // intercept_tls_get_addr=0: see ZQ_ASAN_OPTIONS (cmake/ZQ640.cmake).
    return "intercept_tls_get_addr=0:fast_unwind_on_malloc=0";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:QDaemonThread::QDaemonThread\n"
           "leak:FcInitLoadConfigAndFonts\n"
           "leak:FcPatternDuplicate\n"
           "leak:libfontconfig.so\n";
}

}
