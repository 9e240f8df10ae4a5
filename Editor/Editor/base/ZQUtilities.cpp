/*
 * Answers small questions about fonts, held keys, the current thread, the debug switch and
 * folders, working out each answer anew on every call. Held keys come through the replaceable
 * input seam.
 */
#include "ZQUtilities.h"

#include "AppFonts.h"
#include "MySettings.h"

#include <QCoreApplication>
#include <QThread>

int NS_ZQUtilities::getXjFontSize(QWidget*, int size) { return size; }

QFont NS_ZQUtilities::createXjFont(QWidget* widget, const QString& family, int size)
{
    QFont font(family, getXjFontSize(widget, size), QFont::Normal, false);
    font.setStyleHint(QFont::AnyStyle, QFont::NoAntialias);
    NS_AppFonts::applyFallback(font, family, getXjFontSize(widget, size));
    return font;
}

Qt::KeyboardModifiers NS_ZQUtilities::getKeyboardState()
{
    const Qt::KeyboardModifiers held = inputSeam().keyboardModifiers();
    // Starts empty so that other bits, such as the keypad's, drop out and exact comparisons hold.
    // Meta+Shift comes out as Control+Shift.
    Qt::KeyboardModifiers state = Qt::NoModifier;
    if (held & Qt::ShiftModifier)
        state |= Qt::ShiftModifier;
    if (held & Qt::AltModifier)
        state |= Qt::AltModifier;
    // Command and Control are one gesture key.
    if (held & (Qt::ControlModifier | Qt::MetaModifier))
        state |= Qt::ControlModifier;
    return state;
}

bool NS_ZQUtilities::mainThreadRunning()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool NS_ZQUtilities::isDebugMode()
{
    MySettings debug(NS_MySettings::DEBUG_APPLICATION);
    // A missing value reads as 1, so debug mode is off. Text that is no number converts to 0 and
    // turns it on.
    return debug.value(NS_MySettings::KEY_USE_DRIVER, 1).toInt() == 0;
}

QString NS_ZQUtilities::applicationBundlePath() { return QCoreApplication::applicationDirPath(); }

QString NS_ZQUtilities::applicationResourcesPath() { return applicationBundlePath() + "/contents/Resources"; }
