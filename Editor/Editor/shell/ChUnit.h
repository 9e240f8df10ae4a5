// A pair of input strips with the button that links them into a stereo
// pair. While unlinked a gap is drawn between the two.
#pragma once

#include <QImage>
#include <QWidget>

class DoDevaz;
class NotificationController;
class SetupData;
class ToggleButtonController;

typedef quint32 UINT32;

class ChUnit : public QWidget {
    Q_OBJECT
public:
    // The strips of display positions `position` and `position` + 1.
    ChUnit(QWidget* parent, int position, SetupData* doc, const QRect& rect, const QString& background);

    ToggleButtonController* linkButton() const { return link_; }
    DoDevaz* strip(int i) const { return strips_[i & 1]; }
    int firstStripNumber() const { return strip_; }

public slots:
    void slotLinkBtnClicked(bool on);
    void slotChPair(UINT32 value);
    void slotReassignPrmCh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The notification of the first strip's pair switch.
    void watchPair();

    SetupData* doc_;
    int strip_;
    int position_;
    QImage gap_;
    ToggleButtonController* link_;
    NotificationController* pair_ = nullptr;
    DoDevaz* strips_[2];
};
