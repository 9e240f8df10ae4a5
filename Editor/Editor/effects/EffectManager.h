// Inserts channel-strip effects into channels through the parameter
// memory's effect-patch operations and keeps at most one channel-strip
// editor window open per effect type. Owned by the document (SetupData);
// driven by the strips' effect modules, the page manager and the main
// window. Windows place themselves beside the top-level window of the
// document's parent widget; without one no window opens.
//
// Strips are the application's channel numbers 0..27; every memory call
// takes the strip's device channel.
#pragma once

#include "MemAPITypes.h"

#include <QObject>
#include <QPointer>
#include <QVector>

class EffectWindow;
class QWidget;
class SetupData;

// [main thread] all methods.
class EffectManager : public QObject {
    Q_OBJECT
public:
    EffectManager(SetupData* doc, SMD_FX_TYPE_CATEGORY category);
    // Deletes the windows still open.
    ~EffectManager() override;

    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // --- queries ---
    // The post patch when non-zero, else the pre patch (0 none, k = DSP
    // unit k - 1).
    int chFxInsPatch(int strip) const;
    // The DSP unit of the strip's patch; 0 also when it has none.
    int chEffectID(int strip) const;
    bool isEffectAssigned(int strip) const;
    // The effect type of a patch; only types that have a window slot.
    static int fxInsPatchToFxType(int patch);
    // The strip the window of strip's effect type edits, -1 for none.
    int currentEffectChannel(int strip) const;
    EffectWindow* chEffectWindow(int strip) const;
    // The strip has an effect and its window edits it.
    bool isCurrentChannnel(int strip) const;

    // --- commands ---
    // Assigns or removes the strip's effect (a stereo pair's together).
    // Refused for lack of DSP units: the on/off button is reset and the
    // user is told. Always 0.
    int assigneEffectOnOff(int strip, bool on);
    // Moves the strip's effect pre (0) or post (any other) fader; the
    // memory's result.
    int changeEffectInsertPoint(int strip, int point);
    // Takes the strip's insert point and effect type from its patches.
    void changeFxInsPatch(int strip);
    // The strip's type menu chose another effect type.
    void changeEffectWindow(int strip, int type);
    // state 2 opens (or re-targets) the window on the strip, 1 closes it
    // when it edits the strip or its partner. slot -1: the strip's effect
    // type.
    void chEffectEditOnOff(int strip, int state, int slot);
    // Before and after a pair is linked or unlinked.
    void linkChange(int strip, bool linked);
    void linkChanged(int strip, bool linked);
    void updateEffectEdit(int strip, bool linked);
    void showEffect() const;
    void hideEffect() const;
    // Deletes the windows at once.
    void closeEffect() const;
    // Lets the windows close through the event loop.
    void postCloseEffect() const;

    // --- window slots ---
    void setCurrentEffectChannel(int strip, int value);
    void setChEffectWindow(int strip, EffectWindow* window);
    // Opens a window on strip in the slot unless the slot has one.
    void createEffectWindow(int strip, int slot);
    void closeEffectWindow(int strip);

    // "Not enough FX resources.", modal.
    static void insufficiencyOfEffectResource();

signals:
    void effectOnOffValueChanged(int strip, bool on);
    // 0 no effect (button disabled), 1 effect not edited, 2 edited.
    void effectEditValueChanged(int strip, int state);

public slots:
    void slotFBLEffectStateChanged(int strip, int state, int fxType = -1);
    void slotEffectChannelChanged(int strip);
    void slotDigitalLayoutChanged();

private:
    static bool validStrip(int strip) { return strip >= 0 && strip < 28; }
    static int partnerOf(int strip) { return strip ^ 1; }
    uint16_t channelOf(int strip) const;
    int typeOf(int strip) const;
    SMD_FX_INSERT_POINT_CATEGORY insertPointOf(int strip) const;
    bool isPair(int strip) const;
    // The slot of an effect type; -1 for a type without one.
    int slotOfType(int type) const;
    int slotOf(int strip) const { return validStrip(strip) ? slotOfType(typeOf(strip)) : -1; }
    EffectWindow* windowIn(int slot) const;
    // Emits a strip's edit state and, for a stereo pair, its partner's.
    void emitEdit(int strip, int state);
    // Closes a slot's window without hearing from it and forgets it.
    void dropWindow(int slot);
    // A new window on strip for the slot; null without a reference widget.
    EffectWindow* openWindow(int strip, int slot);
    // Makes a window re-read the channel it edits.
    static void refresh(EffectWindow* window);

    SetupData* doc_;
    QVector<int> currentCh_;
    QVector<QPointer<EffectWindow>> windows_;
    QPointer<QWidget> reference_;
};
