// The reverb-send knob and number of an input strip, with a shade over it
// while the edited mix does not feed the reverb.
#pragma once

#include <QWidget>

class DialController;
class SetupData;
class TextSliderController;

class SendModule : public QWidget {
    Q_OBJECT
public:
    // The shade: the module's whole area, half covered in grey.
    class MaskWindow : public QWidget {
    public:
        explicit MaskWindow(QWidget* parent);
    };

    // `value` is kept for the strip and not used here.
    SendModule(QWidget* parent, int value, SetupData* doc);

    // Binds the dial and the field to (id, channel) of the document's memory.
    void setIDs(unsigned short id, unsigned short channel);
    // The shade shows while the send is not available.
    void setSendEnabled(bool enabled) const;

    int prmId() const { return prmId_; }
    DialController* dial() const { return dial_; }
    TextSliderController* field() const { return field_; }
    bool isShaded() const;

private:
    SetupData* doc_;
    DialController* dial_;
    TextSliderController* field_;
    int value_;
    int prmId_ = 0;
    MaskWindow* mask_;
};
