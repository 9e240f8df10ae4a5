// Linked into every program of a build with a leak check (ZQ_SANITIZE,
// ZQ_LSAN): the leak checker's defaults, under whatever environment a test
// starts the program.
//
// The stack of an allocation is walked by frame pointers, fast enough for
// every allocation: it stops in the first frame of a library built without
// them (Qt and its platform plug-ins, fontconfig, libdbus), so that what those
// libraries keep to the end of the process is told by the function or
// library that allocated it. Each name below is of such a library, never of
// our code; an allocation our code makes keeps our frames first, and a
// leak of one of our objects is reported whatever it holds.

extern "C" {

__attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    // intercept_tls_get_addr=0: see ZQ_ASAN_OPTIONS (cmake/ZQ640.cmake).
    return "intercept_tls_get_addr=0";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    // The platform integration (its screen, the screen's objects and the
    // shared pointers to them), made once per process and never freed.
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n"
           "leak:libqoffscreen.so\n"
           "leak:libqminimal.so\n"
           "leak:libqxcb.so\n"
           "leak:libQt5XcbQpa.so\n"
           // Qt's D-Bus thread and libdbus's buffers. Walked by frame
           // pointers, the thread's own part and its strings show only the
           // Qt function that allocated them (QThread's constructor, Qt's
           // array allocator): as for QObject above, a thread or a string
           // of ours is found through the object of ours that holds it.
           "leak:QDaemonThread::QDaemonThread\n"
           "leak:QThread::QThread\n"
           "leak:QArrayData::allocate\n"
           "leak:libdbus-1.so\n"
           // fontconfig's configuration and font caches, and the patterns
           // Cairo's font-face cache keeps.
           "leak:FcInitLoadConfigAndFonts\n"
           "leak:FcPatternDuplicate\n"
           "leak:libfontconfig.so\n";
}

}
