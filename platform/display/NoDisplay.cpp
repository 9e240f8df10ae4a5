/*
 * Stands in for Qt's message handler while the application object is made. The constructor
 * installs handler(), which turns a fatal message into one line and exit status 1, queues qt.qpa
 * messages in gHeld and passes others on. release() restores the earlier handler and replays the
 * queue in order. The state is global because a Qt message handler is a plain function without a
 * user pointer.
 */
#include "NoDisplay.h"

#include <QByteArray>
#include <QMessageLogger>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// QMessageLogContext holds bare pointers it does not own, so the strings are copied to last until
// release().
struct Held {
    QtMsgType type;
    QByteArray category, file, function, text;
    int line;
};

// One guard at a time, on the GUI thread, before the event loop runs.
const char* gProgram = nullptr;
QtMessageHandler gPrevious = nullptr;
std::vector<Held> gHeld;

std::string variable(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "%s: no display could be opened (DISPLAY=\"%s\", QT_QPA_PLATFORM=\"%s\"): "
                     "start it on a display, or set QT_QPA_PLATFORM=offscreen\n",
                     gProgram, variable("DISPLAY").c_str(), variable("QT_QPA_PLATFORM").c_str());
        std::fflush(stderr);
        // Qt aborts once this returns.
        _exit(1);
    }
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (category.startsWith("qt.qpa")) {
        gHeld.push_back({type, category, QByteArray(context.file), QByteArray(context.function),
                         message.toUtf8(), context.line});
        return;
    }
    if (gPrevious)
        gPrevious(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

NoDisplayGuard::NoDisplayGuard(const char* program) : active_(true)
{
    gProgram = program;
    gHeld.clear();
    gPrevious = qInstallMessageHandler(handler);
}

void NoDisplayGuard::release()
{
    // The destructor calls release() again after an explicit call; the second one ends here.
    if (!active_)
        return;
    active_ = false;
    // This must come before the replay: handler() would catch the qt.qpa messages again and put
    // them back into gHeld.
    qInstallMessageHandler(gPrevious);
    std::vector<Held> held;
    held.swap(gHeld);
    for (const Held& h : held) {
        const QMessageLogger log(h.file.constData(), h.line, h.function.constData(), h.category.constData());
        if (h.type == QtDebugMsg)
            log.debug("%s", h.text.constData());
        else if (h.type == QtInfoMsg)
            log.info("%s", h.text.constData());
        else if (h.type == QtWarningMsg)
            log.warning("%s", h.text.constData());
        else
            log.critical("%s", h.text.constData());
    }
}
