// The column of tabs "MIX 1" to "MIX 4" of the DAW/master area: the
// selected tab is the mix the whole mixer page edits (Control+1..4 select
// it too). While a tab is held in the mixer view an outline shows the mix
// being worked on; dragging a held tab onto another offers to copy the
// first mix's settings to the second.
#pragma once

#include <QPoint>
#include <QVector>
#include <QWidget>

class OutputTabGroup;
class SetupData;
class TabPage;
class ToggleButtonController;

namespace NS_OutputUnit {
inline constexpr const char* strTbl[] = {"MIX 1", "MIX 2", "MIX 3", "MIX 4"};
}  // namespace NS_OutputUnit

// [main thread] all methods.
class OutputUnit : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 4;

    OutputUnit(QWidget* parent, SetupData* doc);

    // Selects tab `index` with its signals running, so the mix changes; an
    // index outside the tabs does nothing.
    void setTabBtnOn(int index) const;

    OutputTabGroup* tabGroup() const { return group_; }
    ToggleButtonController* tab(int index) const { return tabs_.value(index); }
    TabPage* tabPage() const { return tabPage_; }
    bool isDragging() const { return dragging_; }

public slots:
    void slotOutputRadioButtonChanged(int index);
    void slotOutputRadioButtonPressed(int index);
    void slotOutputRadioButtonReleased(int index);
    void slotOutputRadioButtonMouseEntered(int index);
    void slotOutputRadioButtonMouseLeaved(int index);
    void slotOutputRadioButtonMouseDrag(int index);
    void selectOut1();
    void selectOut2();
    void selectOut3();
    void selectOut4();

protected slots:
    void slotOutputChannelChanged(int index);

private:
    void closeTabPage();
    // Asks whether mix `from` goes to mix `to` and copies it on Yes.
    void askCopy(int from, int to);

    OutputTabGroup* group_;
    TabPage* tabPage_ = nullptr;
    QPoint pressPoint_;
    bool dragging_ = false;
    // A press of a tab was seen and not yet released: drags are measured
    // from its own press point only.
    bool held_ = false;
    SetupData* doc_;
    QVector<ToggleButtonController*> tabs_;
};
