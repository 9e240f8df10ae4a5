// The end-to-end fixture of the tests that read the application's message
// boxes: windows of the display beside its main window.
#pragma once

#include "AppFixture.h"
#include "TopLevels.h"

namespace e2e {

class BoxFixture : public AppFixture {
protected:
    // Where a window titled title other than the application's main window
    // is (the last one the display lists); empty when there is none.
    QRect boxAt(const QString& title) const
    {
        QRect box;
        for (const manualtest::TopLevel& t : manualtest::topLevels(x->name()))
            if (t.title == title && t.rect != window)
                box = t.rect;
        return box;
    }
    // Copies the text of the window titled title of that size with Ctrl+C
    // into text; whether it gave any.
    bool copyText(const QString& title, const QSize& size, QString& text)
    {
        if (!x->focusWindow(title, size))
            return false;
        x->claimClipboard();
        x->keys("Control_L+c");
        text = x->clipboardText(2000);
        return !text.isEmpty();
    }
    // The text of the box boxAt(title) as Ctrl+C copies it, asked until it
    // gives one or ms have passed; empty when it gave none.
    QString copiedBoxText(const QString& title, int ms)
    {
        QString text;
        within(ms, [&] {
            const QRect box = boxAt(title);
            return !box.isEmpty() && copyText(title, box.size(), text);
        });
        return text;
    }
};

}  // namespace e2e
