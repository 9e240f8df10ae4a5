// The mixer's effect windows as a hand opens them: the staged application
// on a simulated ZQ640 with 12 strips, an effect switched on and its window
// opened from the mixer's buttons, the window's file menu and dialogs, its
// preset box, and the message boxes, whose texts and list entries are read
// as a person copies them (Ctrl+C).
#pragma once

#include "AppFixture.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace e2e {

class EffectWindowTest : public AppFixture {
protected:
    // Tall enough for the effect windows under the main window, where the
    // application puts them.
    static constexpr QSize kScreen{1280, 1200};
    // With S/PDIF on both digital ports the mixer has 12 strips and is this wide.
    static constexpr int kTwelveStripWidth = 791;
    // Places in the main window, from the page layout: the strip pairs start
    // at (2, 29) + (0, 17), 102 apart, the second of a pair 51 to the right;
    // a strip's effect module is at (2, 127) in it with its on/off button 4
    // below its top and the edit button 22 right of that (both 20 x 20).
    static constexpr int kPosition = 2;  // input 3, parameter channel 2
    static constexpr QRect kOnOff{2 + 102 * (kPosition / 2) + 51 * (kPosition % 2) + 2, 29 + 17 + 127 + 4, 20, 20};
    static constexpr QRect kEdit{kOnOff.left() + 22, kOnOff.top(), 20, 20};
    // The effect window's tool bar: close and file buttons (16 x 16), the
    // preset box, and where the file menu opens.
    static constexpr QRect kCloseButton{8, 5, 16, 16};
    static constexpr QRect kFileButton{67, 5, 16, 16};
    static constexpr QRect kPresetBox{228, 5, 185, 20};
    static constexpr QRect kMenuArea{70, 29, 40, 30};

    // The master unit's effect-edit button: the master area is 175 wide at
    // the window's right edge (2 margin), the unit at (55, 17) in it, the
    // button at (34, 133) in the unit.
    static QRect masterEffectButton(const QRect& window)
    {
        return QRect(window.width() - 2 - 175 + 55 + 34, 29 + 17 + 133, 20, 20);
    }

    explicit EffectWindowTest(const QString& artifacts) : artifactDir(artifacts) {}
    void SetUp() override;

    // The device with S/PDIF on both digital ports and `reverbType`, then the
    // application, once it has taken the device's memory and laid out its
    // 12 strips.
    void startOnDevice(int reverbType);
    // The strip's effect switched on and its window opened (holding an
    // editor of `editorSize`, when valid), the traffic settled; the strip's
    // channel-strip unit.
    uint16_t openStripWindow(const QSize& editorSize = QSize());

    // Whether `place` shows a frame of the button image `strip` (its frames
    // stacked top to bottom), where the image is opaque.
    static bool showsButton(const QImage& place, const QImage& strip);
    // Waits until same() has held on every poll for quietMs, up to ms in
    // all; whether it did.
    static bool settles(int ms, int quietMs, const std::function<bool()>& same);

    // A click in the main window, and one in the effect window.
    void click(const QRect& inWindow);
    void clickInEffectWindow(const QRect& inWindow);
    // The pointer off every window: no hover look.
    void moveAway() { x->moveTo(kScreen.width() - 1, kScreen.height() - 1); }

    // Finds the effect window titled `title` and where its editor of
    // `editorSize` lies on the screen (the window centres it under its tool
    // bar); whether the window shows and holds such an editor.
    bool findEffectWindow(const char* title, const QSize& editorSize);
    bool waitForEffectWindow(const char* title, const QSize& editorSize);

    // File > `item` in the effect window, `name` (a path relative to the
    // folder the dialog shows: the documents folder, the home, at first;
    // then the folder of the last preset saved or opened) chosen in the
    // file dialog titled `dialog`; whether the dialog came and went.
    bool throughFileDialog(const char* item, const char* dialog, const QString& name);

    // What a message box of the application says (the main window aside),
    // once it is up; it is closed with Return after. Empty when none came.
    QString messageBoxText();
    // The effect window's preset box opened by a click: the entry it shows
    // chosen, and all its entries top to bottom (read row by row); closed
    // after with Escape. False when it did not open.
    bool readPresetBox(QString* chosen, QStringList* entries);
    // The box opened by a click and the entry at `row` chosen with the keys
    // (one that leaves the editor as it shows).
    bool choosePreset(int row);

    // The text a Ctrl+C puts on the clipboard from the window that has the
    // keyboard.
    QString copied();

    QString artifactDir;
    QRect effectWindow;
    QRect editor;

private:
    // Opens the preset box; whether its list showed.
    bool openPresetBox();
    // Highlights the list's first row with the keys, from wherever it was.
    void toFirstRow(int rows);
    // Closes the open list with `key`; whether the editor under it showed
    // again as before it opened.
    bool closePresetBox(const char* key);

    QRect under_;
    QImage beforeBox_;
};

}  // namespace e2e
