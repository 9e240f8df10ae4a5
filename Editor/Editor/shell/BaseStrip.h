// The base of every strip of the mixer page: its display position, its
// strip number and parameter channel, and the gestures that set a level or
// pan on all four mixes (Alt) or a level on every channel of the mix
// (Shift+Control).
#pragma once

#include <QWidget>

class SetupData;

class BaseStrip : public QWidget {
    Q_OBJECT
public:
    enum ControlType { CONTROL_FADER = 0 };

    // Strip number and channel from the document's layout.
    BaseStrip(QWidget* parent, int position, SetupData* doc);
    // Strip number and channel as given.
    BaseStrip(QWidget* parent, int position, int strip, int channel, SetupData* doc);

    SetupData* doc() const { return doc_; }
    int position() const { return position_; }
    // -1 when the position shows no strip.
    int stripNumber() const { return strip_; }
    int prmChannel() const { return channel_; }

    // Recomputes the strip number and channel of the position.
    virtual void changeChannelInfo();

    // With Alt alone: the level (pan) on all four mixes of `channel`.
    // true when it acted.
    bool allOutputChannelLevelChange(int channel, int value);
    bool allOutputChannelPanChange(int channel, int value);
    // With exactly Shift and Control, for the fader of an input strip: the
    // level of mix `mix` on every channel.
    bool linkedControls(ControlType type, int strip, int value, int mix);

protected:
    SetupData* doc_;
    int position_;
    int strip_;
    int channel_;

private:
    // Alt alone: SetPrmAllBus of the item of the strip's kind.
    bool allBus(int inputId, int dawId, int masterId, int channel, int value);
};
