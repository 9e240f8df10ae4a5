/*
 * Runs the pane of one input channel: it builds the pane's values, passes the user's changes on to
 * the device memory, takes device values back, and hosts a channel-strip plug-in with its editor
 * window. User changes enter through parameterChanged and leave through the owner's PaneValues,
 * while device values enter through SetMemAPIToCustomPane, which sets them silently. The values
 * exist only after initialize; before that, lookups find nothing. The editor methods share the
 * strip, its window and two flags, and they rely on SetMemAPItoCS to tie the strip to a device
 * block, to a recalled memory, or to nothing. A strip must be added or given before its editor can
 * open.
 */
#include "InputChannelController.h"

#include "DeviceInfo.h"
#include "HWSetupPages.h"
#include "Text16.h"
#include "ThreadRule.h"

#include "korvane/IKorvanePlugin.h"
#include "ItemTable.h"
#include "ModelService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Ostrel {

// Stores both pointers without taking a reference here. An owner that goes away first has to call
// detachOwner, because the destructor still calls a non-null owner.
KorvaneXJInputChannelController::KorvaneXJInputChannelController(IChannelControllerOwner* owner,
                                                                 IIOChannel* channel)
    : owner(owner), channel(channel)
{
}

KorvaneXJInputChannelController::~KorvaneXJInputChannelController()
{
    // The owner is told while the strip and the values still exist, so it can still look at them
    // during the call.
    if (owner)
        owner->removeChannelController(this);
    removeCSPlugin();
    delete values;
}

// The FUnknown request goes through IPlugController because several bases could lead to that
// interface; naming one path keeps the cast unambiguous and the returned pointer the same each
// time.
ResultCode KorvaneXJInputChannelController::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPlugController>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPlugController*>(this)) ||
        queryInterfaceAs<IPlugController2>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode KorvaneXJInputChannelController::initialize(FUnknown* context)
{
    ZQ_EXPECT_MAIN_THREAD();
    hostContext = context;
    FUnknownPtr<IHostClasses> classes(context);
    // A repeated initialize replaces the old container instead of leaking it.
    delete values;
    values = new PValueContainer(classes, static_cast<IPlugController*>(this));
    // With a memory at hand, ranges, texts and defaults of three values come from it; without one,
    // fixed integer ranges stand in so that the same tags and names still exist.
    IZQMemAPI* temp = owner ? owner->GetTempMemAPI() : nullptr;
    if (temp) {
        values->addIntValue(kTagInsertMode, "insertMode", 0, 2, 0);
        addStringListValue(FxCompDrive, kTagDriveAmount, "driveAmount", temp);
        addStringListValue(FxMorphValue, kTagMorphFactor, "morphFactor", temp);
        addStringListValue(ChSendFxBusLevel, kTagReverbSend, "reverbSend", temp);
    } else {
        values->addIntValue(kTagInsertMode, "insertMode", 0, 2, 1);
        values->addIntValue(kTagDriveAmount, "driveAmount", 0, 200, 0);
        values->addIntValue(kTagMorphFactor, "morphFactor", 0, 120, 0);
        values->addIntValue(kTagReverbSend, "reverbSend", 0, 127, 0);
    }
    values->addOnOffValue(kTagPhaseInvert, "phaseInvert", false);
    values->addOnOffValue(kTagHighPassFilter, "highPassFilter", false);
    values->addOnOffValue(kTagEditInsert, "editInsert", false);
    values->addOnOffValue(kTagEditReverb, "editReverb", false);
    values->addOnOffValue(kTagInputPad, "inputPad", false);
    values->addOnOffValue(kTagPhantomPower, "phantomPower", false);
    values->addOnOffValue(kTagPagePhones, "pagePhones", false);
    values->addOnOffValue(kTagPageReverb, "pageReverb", false);
    return resultOk;
}

// Builds a list whose index equals the raw device value, so entries run from 0 to max whatever min
// is. A maximum of 2 gives three texts and, with the closing null, four pointers. If the range or
// a text cannot be read, no value is added for the tag, and GetControlValue then returns 0 for it.
void KorvaneXJInputChannelController::addStringListValue(uint16 id, int32 tag, const char8* name, IZQMemAPI* memory)
{
    if (!memory || !values)
        return;
    uint32 min = 0, max = 0;
    bool isSigned = false;
    // The limit is checked before max + 1 sizes the vector, which also rules out a wrap to zero.
    if (memory->GetPrmMinMax(id, &min, &max, &isSigned) != S_OK || max > 4096)
        return;
    std::vector<std::u16string> texts(max + 1);
    for (uint32 v = 0; v <= max; ++v) {
        if (id == FxMorphValue)
            continue;  // the morph's entries stay empty
        uint16_t* t = nullptr;
        // The text is handed over to this code, which must free it on success and failure alike.
        if (memory->GetStringFromValue(id, 0, v, &t) != S_OK || !t) {
            std::free(t);
            return;
        }
        texts[v] = fromC16(reinterpret_cast<const char16*>(t));
        std::free(t);
        if (texts[v].size() > 255)
            texts[v].resize(255);  // the 512-byte buffers
    }
    // These pointers refer into texts, which therefore must not change or go out of scope before
    // the list has been added.
    std::vector<const char16*> items;
    for (const std::u16string& s : texts)
        items.push_back(c16(s));
    items.push_back(nullptr);
    IValue* value = values->addStringListValue(tag, name, items.data(), nullptr);
    uint32 def = 0;
    FUnknownPtr<IValue2> v2(value);
    if (v2 && memory->GetPrmDef(id, &def, &isSigned, 0) == S_OK)
        v2->setDefault(double(def));
}

// Drops only the context; values, strip and an open editor stay until the destructor or an
// explicit removal.
ResultCode KorvaneXJInputChannelController::terminate()
{
    ZQ_EXPECT_MAIN_THREAD();
    hostContext = nullptr;
    return resultOk;
}

// On failure the output pointer is left untouched. No reference is added here to a returned value.
ResultCode KorvaneXJInputChannelController::getParameter(const char8* name, IParameter** out)
{
    IValue* v = values && name ? values->getValue(name) : nullptr;
    if (!v || !out)
        return resultFalse;
    *out = v;
    return resultOk;
}

// Turns a change made in the pane into a device write, an editor action or a page request. Tags
// outside the pane's range, and calls after the owner is detached, are accepted and ignored.
ResultCode KorvaneXJInputChannelController::parameterChanged(IParameter* parameter, int32 tag)
{
    ZQ_EXPECT_MAIN_THREAD();
    FUnknownPtr<IValue> value(parameter);
    if (!owner || !value || tag < kTagInsertMode || tag > kTagPageReverb)
        return resultOk;
    PaneValues* pv = owner->getPaneValues();
    CCustomPanData* rec = owner->GetCCustomPanData(this);
    const int32 v = value->getInt();
    switch (tag) {
    case kTagInsertMode:
        if (!pv)
            break;
        // Switching the insert on needs room for a strip on the device, while switching it off
        // needs no such check.
        if (v != 0) {
            if (PaneValues::checkInsertEffect(rec)) {
                pv->SetCustomPaneValueToMemAPI(rec, tag, uint32(v));
                owner->holdPaneEdit(this, tag, v);
            } else {
                // Shows the refused switch as off again; the false keeps this correction from
                // coming back as a user change.
                value->setInt(0, false);  // no free channel-strip block
            }
        } else {
            pv->SetCustomPaneValueToMemAPI(rec, tag, 0);
            owner->holdPaneEdit(this, tag, 0);
            closeCSEditor(true);
        }
        break;
    case kTagPhaseInvert:
    case kTagHighPassFilter:
    case kTagDriveAmount:
    case kTagMorphFactor:
    case kTagReverbSend:
        if (pv) {
            // The value is written first and then offered to the owner, which may keep it to set
            // again after a recall that is under way.
            pv->SetCustomPaneValueToMemAPI(rec, tag, uint32(v));
            owner->holdPaneEdit(this, tag, v);
        }
        break;
    case kTagEditInsert:
        if (csPlugin) {
            if (v)
                openCSEditor();
            else
                closeCSEditor(true);
        }
        break;
    case kTagEditReverb:
        owner->openAurelX(v, channel);
        break;
    case kTagPagePhones:
        // Page buttons act on the press only; the return to 0 does nothing.
        if (v)
            owner->openHWSetupDialogByTagOfTab(kFirstPageTag);
        break;
    case kTagPageReverb:
        if (v)
            owner->openHWSetupDialogByTagOfTab(kFirstPageTag + 1);
        break;
    default:
        break;
    }
    return resultOk;
}

ResultCode KorvaneXJInputChannelController::testCondition(const char8* name)
{
    if (!name)
        return resultFalse;
    if (std::strcmp(name, "hasInserts") == 0)
        return resultOk;
    // Without an owner or pane values nothing can be ruled out, so every condition holds, even one
    // with an unknown name.
    if (!owner || !owner->getPaneValues())
        return resultOk;
    if (std::strcmp(name, "showSetupPhones") == 0)
        return resultOk;
    // Ties each condition to the value whose availability on this channel decides it; both reverb
    // conditions depend on the send.
    static const struct {
        const char* name;
        int32 tag;
    } conditions[] = {{"showInserts", kTagInsertMode},         {"showReverb", kTagReverbSend},
                      {"showSetupReverb", kTagReverbSend},     {"showInputPad", kTagInputPad},
                      {"showPhantomPower", kTagPhantomPower},  {"showPhaseInvert", kTagPhaseInvert},
                      {"showHighPassFilter", kTagHighPassFilter}};
    for (const auto& c : conditions)
        if (std::strcmp(name, c.name) == 0)
            return PaneValues::testConditionPane(owner->GetCCustomPanData(this), c.tag);
    return resultFalse;
}

void KorvaneXJInputChannelController::SetMemAPIToCustomPane(int32 tag, uint32 value)
{
    IValue* v = values ? values->getValueByTag(tag) : nullptr;
    if (v && v->getInt() != int32(value))
        v->setInt(int32(value), false);  // no echo to the device
}

void KorvaneXJInputChannelController::OnOffReverbButton(bool on)
{
    SetMemAPIToCustomPane(kTagEditReverb, on ? 1 : 0);
}

// A missing value reads as 0 and cannot be told apart from one that is really 0.
int32 KorvaneXJInputChannelController::GetControlValue(int32 tag)
{
    IValue* v = values ? values->getValueByTag(tag) : nullptr;
    return v ? v->getInt() : 0;
}

// Takes its own reference to the new strip. The previous strip goes first, together with its
// window; null just removes it.
void KorvaneXJInputChannelController::addCSPlugin(CustomPaneQpxPlugin* plugin)
{
    removeCSPlugin();
    if (plugin) {
        plugin->addRef();
        csPlugin = plugin;
        listenToStrip();
    }
}

// The listener holds a bare pointer to this controller, so it must be cleared before the strip
// passes to another holder or outlives the controller.
void KorvaneXJInputChannelController::listenToStrip()
{
    csPlugin->setDeliveryListener([this](bool after, const CustomPaneQpxPlugin::Edits& edits) {
        if (owner)
            owner->noteStripDelivery(this, after, edits);
    });
}

// Hands the window and strip over with the references this controller held, so no count changes.
// The strip is unbound while csPlugin is still set, and both callbacks are cut so that neither
// reaches this controller afterwards.
KorvaneXJInputChannelController::KeptEditor KorvaneXJInputChannelController::takeEditor()
{
    if (!editorWindow || !csPlugin)
        return {};
    SetMemAPItoCS(false);
    csPlugin->setDeliveryListener(nullptr);
    editorWindow->setCloseNotification(nullptr);
    KeptEditor kept{csPlugin, editorWindow};
    csPlugin = nullptr;
    editorWindow = nullptr;
    givenEditor = false;
    return kept;
}

// Adopts the references in the pair without adding any. If either half is missing nothing is
// taken, and the pair stays with the caller.
void KorvaneXJInputChannelController::giveEditor(const KeptEditor& kept)
{
    if (!kept.strip || !kept.window)
        return;
    removeCSPlugin();
    csPlugin = kept.strip;
    listenToStrip();
    editorWindow = kept.window;
    editorWindow->setCloseNotification(this);
    SetMemAPItoCS(true);
    // Makes the next openCSEditor bind the strip once more, since its block may have changed after
    // this point.
    givenEditor = true;
}

void KorvaneXJInputChannelController::closeKeptEditor(const KeptEditor& kept)
{
    if (kept.window) {
        kept.window->close(true);
        kept.window->dispose();
        kept.window->release();
    }
    if (kept.strip)
        kept.strip->release();
}

void KorvaneXJInputChannelController::removeCSPlugin()
{
    if (!csPlugin)
        return;
    // The window has to close while the strip is still held, because closing also unbinds it from
    // the memory.
    closeCSEditor(false);
    csPlugin->setDeliveryListener(nullptr);
    csPlugin->release();
    csPlugin = nullptr;
}

void KorvaneXJInputChannelController::setFsToCustomPlugin(uint32 rate)
{
    if (csPlugin && rate != 0)
        csPlugin->setFs(double(rate));
}

std::string KorvaneXJInputChannelController::channelStripTitle(const char* deviceName, const uint32 triple[3])
{
    if (!deviceName || !triple)
        return "ZQ Channel Strip";
    // The longest result fits: 512 name bytes, 15 for the middle text, two numbers of up to ten
    // digits, a dash and the terminator make 549.
    char title[600];
    // Channel numbers count from 0 and are shown from 1: {1, 3, 0} ends in "4", and {2, 2, 3} ends
    // in "3-4".
    if (triple[0] != 1)
        std::snprintf(title, sizeof title, "%.512s Channel Strip %u-%u", deviceName, triple[1] + 1, triple[2] + 1);
    else
        std::snprintf(title, sizeof title, "%.512s Channel Strip %u", deviceName, triple[1] + 1);
    return title;
}

// Brings an open editor to the front or creates one. If creation fails, editorWindow stays null
// and a later call tries again.
void KorvaneXJInputChannelController::openCSEditor()
{
    if (editorWindow) {
        // One given in a rebuild shows the strip where the pass put it, as
        // one opened now would.
        if (givenEditor) {
            givenEditor = false;
            SetMemAPItoCS(true);
        }
        editorWindow->toFront();
        return;
    }
    if (!csPlugin || !owner)
        return;
    // The plug-in's editor in a host window of the template for this
    // host's version.
    IGuiDescription* gui = owner->getGuiDescription();
    const char* templateName = csPlugin->getTemplateName();
    IPtr<CustomPanePluginEditController> editor(
        new CustomPanePluginEditController(csPlugin, csPlugin->getHostContext()), false);
    IWindow* window = nullptr;
    if (!gui || !templateName || gui->createWindow(templateName, editor, &window) != resultOk || !window)
        return;
    editorWindow = window;
    editorWindow->open();
    editorWindow->setCloseNotification(this);

    std::string title = "ZQ Channel Strip";
    CCustomPanData* rec = owner->GetCCustomPanData(this);
    // Without a record or device the window keeps the plain title and the strip its present sample
    // rate.
    if (rec && rec->device) {
        char8 name[512] = {};
        rec->device->GetDeviceName(name, sizeof name);
        uint32 triple[3] = {0, 0, 0};
        PaneValues::changePortNoToChannelNo(rec, triple);
        title = channelStripTitle(name, triple);
        csPlugin->setFs(double(rec->device->record().sampleRate));
    }
    editorWindow->setTitle(c16(u16(title.c_str())));
    SetMemAPItoCS(true);
}

void KorvaneXJInputChannelController::closeCSEditor(bool)
{
    // Unbinds the strip even when no window is open.
    SetMemAPItoCS(false);
    if (editorWindow) {
        // Cleared before close, so that closing cannot call windowClosed and release the window a
        // second time.
        editorWindow->setCloseNotification(nullptr);
        editorWindow->close(true);
        editorWindow->dispose();
        editorWindow->release();
        editorWindow = nullptr;
        givenEditor = false;
    }
}

// Handles a window closed from outside: it is already closing, so it is only disposed and
// released. Calls for another window are ignored.
void KorvaneXJInputChannelController::windowClosed(IWindow* window)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!window || window != editorWindow)
        return;
    SetMemAPItoCS(false);
    editorWindow->dispose();
    editorWindow->release();
    editorWindow = nullptr;
    givenEditor = false;
    IValue* edit = values ? values->getValueByTag(kTagEditInsert) : nullptr;
    // Resets the edit button silently; a notification would lead through parameterChanged into
    // closeCSEditor.
    if (edit && edit->getNormalized() != 0.0)
        edit->setNormalized(0.0, false);
}

// Binds the strip in order of preference: the device block of this channel, then the recalled
// memory, else it is marked unavailable. Off detaches the memory and marks it unavailable. Without
// a strip component or an owner nothing happens.
void KorvaneXJInputChannelController::SetMemAPItoCS(bool on)
{
    if (!csPlugin || !owner || !csPlugin->getComponent())
        return;
    FUnknownPtr<IKorvanePlugin> plugin(csPlugin->getComponent());
    if (!plugin)
        return;
    // The flag is cleared up front because only the recalled branch may leave it set; the old
    // state is kept to notice a move from recalled memory to the device.
    const bool wasRecalled = onRecalledStrip;
    onRecalledStrip = false;
    if (!on) {
        plugin->SetMemAPI(nullptr, 0, false);
        plugin->SetAvailable(false);
        return;
    }
    uint16 block = 0;
    IZQMemAPI* mem = PaneValues::GetFxBlockID(owner->GetCCustomPanData(this), &block);
    // No block: the strip is bound to nothing (never to every channel).
    if (mem && block != 65535) {
        plugin->SetMemAPI(mem, block, false);
        plugin->SetAvailable(true);
        void* ms = nullptr;
        // The query yields a reference of its own, needed just to start the meter and released
        // right after.
        if (mem->QueryInterface(IID_IModelService.toCFUUIDBytes(), &ms) == S_OK && ms) {
            static_cast<IModelService*>(ms)->StartMeter();
            static_cast<IModelService*>(ms)->Release();
        }
        // Told only after the strip is bound to its device block, since the owner then brings over
        // the edits made meanwhile.
        if (wasRecalled)
            owner->stripPlaced(this);
    } else if (IZQMemAPI* recalled = owner->recalledStrip(this, &block)) {
        // The project's strip, not the plug-in's defaults, until the recall
        // puts it on the device; what is edited in it meanwhile goes there.
        plugin->SetMemAPI(recalled, block, false);
        plugin->SetAvailable(true);
        onRecalledStrip = true;
    } else {
        plugin->SetAvailable(false);
    }
}

// Follows a changed block by rebinding the strip, leaving its availability and the meter alone.
// While the channel has no block, the current binding stays, including one to the recalled memory.
void KorvaneXJInputChannelController::SetFxBlockID()
{
    if (!csPlugin || !owner || !csPlugin->getComponent())
        return;
    FUnknownPtr<IKorvanePlugin> plugin(csPlugin->getComponent());
    if (!plugin)
        return;
    uint16 block = 0;
    IZQMemAPI* mem = PaneValues::GetFxBlockID(owner->GetCCustomPanData(this), &block);
    if (mem && block != 65535) {
        plugin->SetMemAPI(mem, block, false);
        if (onRecalledStrip) {
            onRecalledStrip = false;
            owner->stripPlaced(this);
        }
    }
}

} // namespace Ostrel
