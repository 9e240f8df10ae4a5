// Solo made from the device's mute switches. The device has no solo that
// silences the other channels, so soloing a strip switches off the mutes
// ("on" = sounding) of every other valid strip of the mix, remembering the
// mutes from before the first solo and putting them back when the last
// solo ends. Linked pairs stay together. The remembered mutes travel with
// scenes as a 120-byte block.
//
// Rows are the four mixes, columns the strip numbers 0..29 (28 and 29 are
// the DAW return, one switch).
#pragma once

#include "MemAPI.h"

#include <QByteArray>
#include <QObject>

class SetupData;
class ToggleButtonController;

namespace NS_MuteSolo {
inline constexpr int DATA_EMPTY = -1;  // nothing saved
}

// [main thread] all methods.
class MuteSolo : public QObject {
    Q_OBJECT
public:
    enum ControlType { CONTROL_MUTE = 0, CONTROL_SOLO = 1 };
    enum UpdateMode { UPDATE_SCENE_RECALL = 0, UPDATE_REFRESH = 1 };

    explicit MuteSolo(SetupData* doc);

    static int chSize() { return kColumns; }
    static int outChSize() { return kRows; }
    static int muteStatusBuffSize() { return kColumns * kRows; }

    // A strip's mute button: on = the new switch value (1 = sounding). The
    // button writes its own switch of the edited mix after this returns.
    void mute(int strip, int on);
    // A strip's solo button, likewise.
    void solo(int strip, int on, ToggleButtonController* button);

    // The gestures; each answers whether it acted.
    bool allOutputChannelMuteChange(int strip, int on);
    bool allOutputChannelSoloChange(int strip, int on);
    bool allChannelSoloOff(ToggleButtonController* button);
    bool linkedControls(ControlType type, int strip, int on, int row);

    // Re-applies the solo state of every mix (after a recall, a port opening
    // or a layout change); forced writes every mute switch.
    void updateMuteSolo(UpdateMode mode, bool force);

    // The saved mutes, row after row, each cut to a byte (-1 as 255). The
    // first form is array new'ed; the caller deletes it.
    unsigned char* getMuteStatus() const;
    void getMuteStatus(QByteArray& out) const;
    // Reads 120 bytes; 255 becomes -1.
    void replaceMuteStatus(const unsigned char* data);
    // Whether the saved mutes just came from a scene.
    void setMuteStatusFlag(bool fromScene) { muteStatusFlag_ = fromScene; }
    void copyMuteStatus(int from, int to);
    void saveMuteState(int row);
    // The saved entry; -1 outside the table.
    int getMuteState(int col, int row) const;
    int currentOutputChannel() const;

public slots:
    void slotSceneRecall();

private:
    static constexpr int kRows = 4;
    static constexpr int kColumns = 30;

    void soloOn(int strip, int row);
    void soloOff(int strip, int row);
    void muteOff(int strip, int row);
    void muteOn(int strip, int row);
    void replacedToSavedMuteData(int strip, int row, bool force);
    void replacedToSavedMuteData(int row, bool force);

    bool isValidStripChannel(int strip) const;
    bool isLinkChannel(int strip) const;
    int pairChannel(int strip) const;
    int soloChannelCount(int row) const;
    // The strip's last solo: alone, or with its linked partner.
    bool isLastSolo(int strip, int count) const;

    uint32_t muteParam(int strip, int row) const;
    uint32_t soloParam(int strip, int row) const;
    void setMuteParam(int strip, int row, uint32_t value, bool force = false);
    void setSoloParam(int strip, int row, uint32_t value);
    // Writes the (id, channel) of a switch only when it differs (or forced).
    void writeSwitch(uint16_t prmId, uint16_t channel, uint32_t value, bool force);
    uint32_t readSwitch(uint16_t prmId, uint16_t channel) const;

    IZQMemAPI* memApi_;
    bool muteStatusFlag_ = false;
    SetupData* doc_;
    int saved_[kRows][kColumns];
};
