/*
 * Simulates the device's effect units on top of a plain parameter memory and builds the document
 * that the effect tests drive. No table of units is kept: each request scans the patch values of
 * the input channels, so writing a patch is what takes or frees a unit. The fixture's helpers call
 * a manager and then drain Qt's event queue, so a test can check the outcome on its next line.
 * Button states from both managers land in one shared list, in the order they were sent.
 */
#include "EffectFixture.h"

#include "MySettings.h"
#include "ItemIds.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace zqtest {

namespace {

constexpr int kUnits = 8;
// Channels from 28 up are not scanned, so a patch there takes no unit.
constexpr uint16_t kInputChannels = 28;

}  // namespace

// Gives the unit counted from 0, or -1 when the patch is 0 or above 8. A patch of 6 is unit 5; a
// patch of 200 holds no unit.
int FxMem::unitOf(uint16_t channel) const
{
    // The post patch before the pre patch, as the device counts them.
    const uint32_t post = value(ChFxInsPostPatch, channel);
    const uint32_t patch = post != 0 ? post : value(ChFxInsPrePatch, channel);
    return patch >= 1 && patch <= kUnits ? static_cast<int>(patch) - 1 : -1;
}

bool FxMem::unitTaken(int unit) const
{
    for (uint16_t c = 0; c < kInputChannels; ++c)
        if (unitOf(c) == unit)
            return true;
    return false;
}

int FxMem::freeUnits() const
{
    int n = 0;
    for (int u = 0; u < kUnits; ++u)
        n += unitTaken(u) ? 0 : 1;
    return n;
}

void FxMem::writePatch(uint16_t channel, int unit, bool post)
{
    // A unit of -1 becomes patch 0. Both parameters are written each time, so the insert point not
    // chosen is cleared and no channel keeps two patches.
    const uint32_t patch = unit < 0 ? 0 : static_cast<uint32_t>(unit + 1);
    FakeMemAPI::SetPrm(ChFxInsPrePatch, channel, post ? 0 : patch, 0, 0, false);
    FakeMemAPI::SetPrm(ChFxInsPostPatch, channel, post ? patch : 0, 0, 0, false);
}

HRESULT FxMem::ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel)
{
    // The call is recorded before any check, so refused requests show up in the list too.
    fxCalls_.push_back("Chk " + std::to_string(channel));
    if (type != SMD_FX_TYPE_CHANNEL_STRIP)
        return 1;
    // For a linked pair, channel ^ 1 is the partner (12 and 13 give each other). This test comes
    // before the count of free units, so a held channel answers 16 even when nothing is free.
    if (unitOf(channel) >= 0 || (paired(channel) && unitOf(channel ^ 1) >= 0))
        return 16;
    return freeUnits() < (paired(channel) ? 2 : 1) ? 256 : 0;
}

HRESULT FxMem::SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, SMD_FX_INSERT_POINT_CATEGORY point)
{
    const bool post = point != SMD_FX_INSERT_PRE;
    fxCalls_.push_back("Set " + std::to_string(channel) + (post ? " post" : " pre"));
    if (type != SMD_FX_TYPE_CHANNEL_STRIP)
        return E_FAIL;
    const bool pair = paired(channel);
    // Clearing the lowest bit finds the left channel: 11 in a pair gives the range 10 to 11, a
    // mono channel just itself.
    const uint16_t first = pair ? (channel & ~1) : channel;
    const uint16_t last = pair ? first + 1 : channel;
    if (unitOf(channel) >= 0) {
        // Held already: only the insert point moves.
        for (uint16_t c = first; c <= last; ++c)
            writePatch(c, unitOf(c), post);
        return S_OK;
    }
    if (freeUnits() < (pair ? 2 : 1))
        return E_FAIL;
    // Each write takes effect before the next search, so the second channel of a pair gets a
    // different unit. The count above guarantees that the search ends.
    for (uint16_t c = first; c <= last; ++c) {
        int u = 0;
        while (unitTaken(u))
            ++u;
        writePatch(c, u, post);
    }
    return S_OK;
}

HRESULT FxMem::ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel)
{
    fxCalls_.push_back("Reset " + std::to_string(channel));
    if (type != SMD_FX_TYPE_CHANNEL_STRIP)
        return E_FAIL;
    const bool pair = paired(channel);
    const uint16_t first = pair ? (channel & ~1) : channel;
    const uint16_t last = pair ? first + 1 : channel;
    for (uint16_t c = first; c <= last; ++c)
        writePatch(c, -1, false);
    return S_OK;
}

HRESULT FxMem::GetSampleRate(unsigned int* rate)
{
    if (rateFailing_)
        return E_FAIL;
    return FakeMemAPI::GetSampleRate(rate);
}

void FxMem::setPair(uint16_t channel, bool on)
{
    const uint16_t first = channel & ~1;
    FakeMemAPI::SetPrm(ChPairOnf, first, on ? 1 : 0, 0, 0, false);
    FakeMemAPI::SetPrm(ChPairOnf, first + 1, on ? 1 : 0, 0, 0, false);
}

void EffectTest::SetUp()
{
    ensureApp();
    MySettings().remove(NS_EffectWindow::GROUP_FX);
    // A main window near the top-left of the screen, low enough that an
    // effect window fits below it.
    mainWindow = std::make_unique<QWidget>();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    mainWindow->setGeometry(screen.left() + 10, screen.top() + 20, 700, 60);
    doc = std::make_unique<SetupData>(mainWindow.get(), static_cast<IZQMemAPI*>(&mem));
    ASSERT_TRUE(doc->isBound());
    doc->setSamplingFrequency(0);
    doc->calcLayout();
    const auto record = [this](int strip, int state) {
        edits.push_back(std::to_string(strip) + ":" + std::to_string(state));
    };
    // Connected before the first settle, so states sent while start-up events are delivered are
    // recorded as well.
    QObject::connect(manager(), &EffectManager::effectEditValueChanged, record);
    QObject::connect(master(), &MasterEffectManager::effectEditValueChanged, record);
    settle();
}

void EffectTest::TearDown()
{
    // The document holds a raw pointer to the main window, so it has to go first.
    doc.reset();
    mainWindow.reset();
    settle();
}

void EffectTest::assign(int strip, bool on)
{
    manager()->assigneEffectOnOff(strip, on);
    settle();
    // Runs after a refused assignment too; the manager then reads the unchanged patch.
    manager()->changeFxInsPatch(strip);
    if (doc->isStereo(strip))
        manager()->changeFxInsPatch(strip ^ 1);
    settle();
}

void EffectTest::link(int strip, bool on)
{
    mem.setPair(static_cast<uint16_t>(SetupData::prmChFromChNum(strip)), on);
    settle();
}

void EffectTest::edit(int strip, bool on)
{
    manager()->chEffectEditOnOff(strip, on ? 2 : 1, -1);
    settle();
}

QWidget* EffectTest::editorOf(const EffectWindow* window)
{
    return window ? window->findChild<QWidget*>("ZQTestEditor") : nullptr;
}

void EffectTest::settle()
{
    // Handling one event may post another, hence several rounds. Deferred deletes are sent
    // explicitly because processing events outside a running event loop can leave them waiting.
    for (int i = 0; i < 3; ++i) {
        processPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::vector<std::string> EffectTest::takeEdits()
{
    std::vector<std::string> out;
    out.swap(edits);
    return out;
}

}  // namespace zqtest
