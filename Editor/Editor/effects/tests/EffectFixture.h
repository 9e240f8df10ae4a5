// What the effect tests share: a parameter memory whose effect patches
// take the device's eight channel-strip units, a document whose parent is
// a main window (so the managers open windows beside it), the preferences'
// "FX" group emptied, and a record of the managers' button states.
#pragma once

#include "EffectManager.h"
#include "CustomComboBoxController.h"
#include "EffectWindow.h"
#include "FakeMemAPI.h"
#include "MasterEffectManager.h"
#include "SetupData.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

// Effect patches as the device keeps them: a mono channel takes the lowest
// free unit, a linked pair two, one for each channel; parameter 5 (pre) or
// 6 (post) of the channel then holds the unit + 1. The units in use are
// those the patches in the memory name, however they got there.
class FxMem : public FakeMemAPI {
public:
    HRESULT SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, SMD_FX_INSERT_POINT_CATEGORY point) override;
    HRESULT ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel) override;
    HRESULT ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel) override;
    HRESULT GetSampleRate(unsigned int* rate) override;

    // "Chk 3", "Set 3 pre", "Set 3 post", "Reset 3" (device channels).
    std::vector<std::string> fxCalls() const { return fxCalls_; }
    void clearFxCalls() { fxCalls_.clear(); }
    int freeUnits() const;
    void setSampleRateFailing(bool failing) { rateFailing_ = failing; }
    // Links or unlinks a pair of device channels as the device would.
    void setPair(uint16_t channel, bool on);

private:
    bool paired(uint16_t channel) const { return value(0, channel) != 0; }
    int unitOf(uint16_t channel) const;
    bool unitTaken(int unit) const;
    void writePatch(uint16_t channel, int unit, bool post);

    std::vector<std::string> fxCalls_;
    bool rateFailing_ = false;
};

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    EffectManager* manager() const { return doc->effectManager(); }
    MasterEffectManager* master() const { return doc->masterEffectManager(); }
    // The effect on or off as the strip's button does it, and the patch
    // change handed back as the strip hands it.
    void assign(int strip, bool on);
    // Links a pair of strips in the memory.
    void link(int strip, bool on);
    // The strip's edit button pressed (2) or released (1).
    void edit(int strip, bool on);
    EffectWindow* window() const { return manager()->chEffectWindow(0); }
    // The test library's editor in a window; null when none.
    static QWidget* editorOf(const EffectWindow* window);
    // Delivers posted events and deferred deletes.
    static void settle();
    // Edit states the managers sent since the last call, "strip:state".
    std::vector<std::string> takeEdits();

    FxMem mem;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<SetupData> doc;
    std::vector<std::string> edits;
};

}  // namespace zqtest
