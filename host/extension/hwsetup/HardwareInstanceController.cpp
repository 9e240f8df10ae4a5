/*
 * Runs the settings page of one hardware device: it builds the page's host values, carries edits
 * to the device's memory and shows in the page what the device reports. Edits arrive in
 * parameterChanged, which picks the handling by tag; reports arrive one parameter at a time in
 * setParam2HWSetupByID or all together in updateHWSetup. Both of these raise the refreshing flag,
 * which handlers test so that a value just shown is not sent back. The sub-controllers for
 * headphones, reverb, routing, levels and settings share one value container, guarded by
 * valuesLock, and exist only once initialize has succeeded. The page also owns the window of the
 * reverb plug-in's editor.
 */
#include "HardwareInstanceController.h"

#include "DeviceInfo.h"
#include "korvane/IKorvanePlugin.h"
#include "ItemTable.h"
#include "PageValues.h"
#include "RoutingTables.h"
#include "Text16.h"

#include <cstdio>

namespace Ostrel {

// Only stores the key and the owner. The lock, the value container and the sub-controllers need
// the host and are made in initialize.
KorvaneXJHardwareInstanceController::KorvaneXJHardwareInstanceController(IHardwarePageOwner* component, uint64 key)
    : key(key), component(component)
{
}

KorvaneXJHardwareInstanceController::~KorvaneXJHardwareInstanceController()
{
    // Goes first because closing the editor still looks up the E button in the value container,
    // which is deleted next.
    removeAurelXPlugin();
    {
        // The guard has a scope of its own so that it lets go of the lock before valuesLock itself
        // is deleted at the end.
        FGuard guard(valuesLock);
        delete values;
        values = nullptr;
    }
    delete headphone;
    delete revRouting;
    delete outputRouting;
    delete setting;
    delete masterLevel;
    delete valuesLock;
}

ResultCode KorvaneXJHardwareInstanceController::queryInterface(const TUID _iid, void** obj)
{
    // FUnknown is answered by way of IPlugController, so a caller gets the same pointer for both
    // interfaces. Other interfaces give null and noInterface.
    if (queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPlugController*>(this)) ||
        queryInterfaceAs<IPlugController>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode KorvaneXJHardwareInstanceController::initialize(FUnknown* ctx)
{
    if (!component)
        return 5;
    // This and the members below are made only while still null, so a repeated call keeps what
    // exists and adds what an earlier, failed call did not reach.
    if (!valuesLock)
        valuesLock = new FLock("Lock_ZQ640_Values");
    context = ctx;
    IHostClasses* hostClasses = nullptr;
    if (context && context->queryInterface(IHostClasses::iid, reinterpret_cast<void**>(&hostClasses)) == resultOk &&
        hostClasses) {
        if (!values)
            values = new PValueContainer(hostClasses, static_cast<IPlugController*>(this));
        // Gives back the reference that queryInterface handed out; the container has been built by
        // then.
        hostClasses->release();
    }
    IZQMemAPI* temp = component->GetTempMemAPI(key);
    // Without the service the call fails with the lock and perhaps the container in place, but
    // with no sub-controllers and no parameters.
    if (!component->hasExtensionService())
        return 5;
    // The headphone controller stands for all five: they are made together, so one null test is
    // enough.
    if (!headphone) {
        headphone = new CHWSetupHeadphoneController(values);
        revRouting = new CHWSetupRevRoutingController(temp, values);
        revRouting->init();
        outputRouting = new CHWSetupOutputRoutingControllerForZQ640;
        outputRouting->init(values);
        masterLevel = new CHWSetupMasterLevelController_ZQ640(temp, values);
        masterLevel->init();
        setting = new CHWSetupSettingControllerForZQ640(values);
    }
    // Runs on every successful call, not just the first: the container is emptied and filled
    // again.
    setupParameters();
    return resultOk;
}

ResultCode KorvaneXJHardwareInstanceController::terminate()
{
    // Only the context goes; the values and sub-controllers stay until destruction. Calling
    // setupParameters after this would empty the container and stop there, as it needs the context
    // to fill it.
    context = nullptr;
    return resultOk;
}

ResultCode KorvaneXJHardwareInstanceController::getParameter(const char8* name, IParameter** out)
{
    if (!out)
        return resultFalse;
    // A null name, a page without a container and an unknown name all end in resultFalse, with
    // *out left untouched.
    IValue* v = values && name ? values->getValue(name) : nullptr;
    if (!v)
        return resultFalse;
    *out = v;
    return resultOk;
}

// Looked up on each use and not kept, because the device can change or go. Null means there is no
// service, no device or no memory, and callers must expect it.
IZQMemAPI* KorvaneXJHardwareInstanceController::deviceMemory()
{
    if (!component || !component->hasExtensionService())
        return nullptr;
    CkNetDevInfo* dev = component->getZQDevice();
    return dev ? dev->getMemAPI() : nullptr;
}

// With no device memory the write is silently dropped.
void KorvaneXJHardwareInstanceController::setParamToMemAPIById(uint16 parameter, uint16 channel, uint32 value)
{
    if (IZQMemAPI* mem = deviceMemory())
        mem->SetPrm(parameter, channel, value, 0, 0, true);
}

uint32 KorvaneXJHardwareInstanceController::getParamFromMemAPIById(uint16 parameter, uint16 channel)
{
    // Also the answer when there is no device, so 0 alone does not tell a real zero from a missing
    // device. Callers to whom this matters test deviceMemory() first, as reverbTypeChanged does
    // for the time.
    uint32 value = 0;
    if (IZQMemAPI* mem = deviceMemory())
        mem->GetPrm(parameter, channel, &value, 0);
    return value;
}

// Shows a device value in the page. An equal value is not set again, so no change follows from it;
// code that needs the handler to run regardless has to call it directly.
void KorvaneXJHardwareInstanceController::SetMemAPIToHWSetup(int32 tag, uint32 value)
{
    // Held across setInt, whose change can lead to reverbTypeChanged, which takes the same lock on
    // the same thread. The lock therefore has to be re-entrant.
    FGuard guard(valuesLock);
    IValue* v = values ? values->getValueByTag(tag) : nullptr;
    if (v && v->getInt() != int32(value))
        v->setInt(int32(value), true);
}

uint32 KorvaneXJHardwareInstanceController::getRevRoomSize()
{
    return getParamFromMemAPIById(FxRevRoomSize, 0);
}

void KorvaneXJHardwareInstanceController::setupParameters()
{
    FGuard guard(valuesLock);
    if (!values)
        return;
    // Clearing comes before the host is asked for, so without a usable context the page ends up
    // empty and not with old values.
    values->removeAll();
    IHostClasses* hostClasses = nullptr;
    if (!context || context->queryInterface(IHostClasses::iid, reinterpret_cast<void**>(&hostClasses)) != resultOk ||
        !hostClasses)
        return;
    // The page is built with or without a device; the reverb matrix and the output routing are
    // then given null in place of its record and memory.
    CkNetDevInfo* dev = component && component->hasExtensionService() ? component->getZQDevice() : nullptr;
    if (headphone)
        headphone->addHeadphoneBusNameMenu();
    if (revRouting) {
        revRouting->addRevRoutingCheck();
        revRouting->addRevRoutingMatrix(hostClasses, dev ? dev->mixSetup : nullptr);
        revRouting->addEditButtonValue();
        revRouting->addRevTypesValue();
        revRouting->addRevTimeValue();
        revRouting->addReturnLevelValue();
    }
    if (outputRouting)
        outputRouting->setupOutputRouting(dev ? dev->getMemAPI() : nullptr);
    if (masterLevel)
        masterLevel->setupMasterLevel(hostClasses);
    if (setting)
        setting->setupSettings();
    hostClasses->release();
}

// The same menu index can mean different sources, since the sample rate and the mode of port A
// decide the list. Without a routing controller the result is 0.
int32 KorvaneXJHardwareInstanceController::convertMenuIDToSourceID(int32 tag, int32 index)
{
    if (!outputRouting)
        return 0;
    return menuToSource(tag, index, outputRouting->getFs(), outputRouting->getDigitalMode(true));
}

// The index must lie within the list and must not point at the k_inValidSrc entry. With three
// entries, index 2 passes if its entry is a real source, while 3 and -1 fail.
bool KorvaneXJHardwareInstanceController::isValidMenuID(IValue* value)
{
    if (!value || countListItems(value) <= 0)
        return false;
    const int32 index = value->getInt();
    if (index < 0 || index >= countListItems(value))
        return false;
    return listItem(value, index) != k_inValidSrc;
}

void KorvaneXJHardwareInstanceController::refreshList(int32 tag)
{
    IValue* v = values ? values->getValueByTag(tag) : nullptr;
    const int32 n = countListItems(v);
    // Only a list that ends in the k_inValidSrc entry needs rebuilding, and only the last place is
    // looked at.
    if (n <= 0 || listItem(v, n - 1) != k_inValidSrc || !outputRouting)
        return;
    // The lists come first, as updateValues then selects entries within them.
    outputRouting->updateAllLists(deviceMemory());
    updateOutputRouting();
}

void KorvaneXJHardwareInstanceController::updateOutputRouting()
{
    if (IZQMemAPI* mem = deviceMemory())
        if (outputRouting)
            outputRouting->updateValues(mem);
}

void KorvaneXJHardwareInstanceController::digitalModeChanged(int32 mode, bool portA)
{
    // The lists are rebuilt only when this port's mode really changes. The write below does not
    // depend on that: it sends one value that covers both ports.
    if (outputRouting && outputRouting->getDigitalMode(portA) != mode) {
        outputRouting->setDigitalMode(mode, portA);
        outputRouting->updateAllLists(deviceMemory());
        outputRouting->changeListConfigByDigitalOutMode(portA);
    }
    if (!refreshing && setting)
        setParamToMemAPIById(SysDigitalMode, 0, uint32(setting->getDigitalMode()));
}

void KorvaneXJHardwareInstanceController::reverbDestinationChanged(int32 mix)
{
    if (!component || !values || !component->hasExtensionService() || mix < 0 || mix > 3)
        return;
    // Exactly one mix is the destination: mix 2 leaves the four flags at 0, 0, 1, 0.
    if (CkNetDevInfo* dev = component->getZQDevice())
        for (int32 m = 0; m < 4; ++m)
            dev->mixSetup[m].isDest = m == mix ? 1 : 0;
    if (CHWSetup* hw = component->getHWSetup()) {
        if (revRouting)
            revRouting->paramChangedRevCheck();
        // A refresh shows the record's destination, which the device has.
        if (!refreshing)
            hw->SetRevSendOnOff(mix, true);
    }
}

void KorvaneXJHardwareInstanceController::reverbTypeChanged(int32 type)
{
    if (!component || !component->hasExtensionService())
        return;
    CHWSetup* hw = component->getHWSetup();
    if (!hw)
        return;
    // The type is passed on before the room size and the time are read from the device further
    // down.
    hw->SetReverbType(type, static_cast<IHWSetupPage*>(this));
    // The temporary memory renders reverb times as the device does.
    if (IZQMemAPI* temp = component->GetTempMemAPI(key)) {
        // Type and room size go into the temporary memory before the time list is remade, because
        // the list's texts are rendered from it.
        temp->SetPrm(FxRevType, 0, uint32(type), 0, 0, true);
        temp->SetPrm(FxRevRoomSize, 0, getRevRoomSize(), 0, 0, true);
        if (revRouting) {
            // The device's time where there is one: after a front-panel
            // time it is not the type's preset.
            uint32 time = 0;
            if (deviceMemory())
                time = getParamFromMemAPIById(FxRevTime, 0);
            else
                temp->GetPrm(FxRevTime, 0, &time, 0);
            FGuard guard(valuesLock);
            revRouting->remakeRevTimeList(int32(time));
        }
    }
}

void KorvaneXJHardwareInstanceController::reverbRoomSizeChanged()
{
    if (!component || !component->hasExtensionService() || !component->getHWSetup() || !values)
        return;
    FGuard guard(valuesLock);
    IValue* time = values->getValueByTag(kTagReverbTime);
    // The temporary memory needs the new room size before the list is remade, as the times it
    // renders depend on it.
    IZQMemAPI* temp = component->GetTempMemAPI(key);
    if (!time || !temp || !revRouting)
        return;
    temp->SetPrm(FxRevRoomSize, 0, getRevRoomSize(), 0, 0, true);
    // The list keeps the device's time: the page's own may be one the
    // device has left behind, and setting it would write it back.
    const int32 kept = deviceMemory() ? int32(getParamFromMemAPIById(FxRevTime, 0)) : time->getInt();
    // The time to keep was read above, before this call: without a device it comes from the value
    // itself, which remaking the list with 0 may move.
    revRouting->remakeRevTimeList(0);
    time->setInt(kept, true);
}

void KorvaneXJHardwareInstanceController::knobControlChanged(int32 k, int32 on)
{
    // The table's row follows the box: a row off the knob takes levels again.
    if (CHWSetupMasterLevelMatrix* matrix = masterLevel ? masterLevel->getMatrix() : nullptr) {
        matrix->setState2MasterLevelInfo(on != 0, uint32(k));
        RedrawMatrix(kTagMasterMatrix, k);
    }
    // The visibility value follows the box even when there is no matrix to redraw.
    if (values)
        setNotify(values->getValueByTag(kTagKnobVisibility0 + k), on);
    // One device parameter holds the knob state of all rows, so the combined value is sent and not
    // just row k.
    if (!refreshing && masterLevel)
        setParamToMemAPIById(SysOutputLevelKnob, 0, uint32(masterLevel->getKnobControl()));
}

// Turns a change of a page value into its effect on the device, the record and the other values.
// The master matrix is refused with resultFalse; a tag that no branch knows still gives resultOk.
ResultCode KorvaneXJHardwareInstanceController::parameterChanged(IParameter* value, int32 tag)
{
    if (!value || tag == kTagMasterMatrix)
        return resultFalse;
    const int32 v = value->getInt();
    CHWSetup* hw = component && component->hasExtensionService() ? component->getHWSetup() : nullptr;
    if (tag == kTagPhones0 || tag == kTagPhones1) {
        // What the device shows the page is its own already.
        if (refreshing)
            return resultOk;
        // Tags and device parameters run in step: kTagPhones1 gives k = 1 and so
        // PatchHeadPhone1Output + 1. Renumbering either side breaks this and the way back in
        // setParam2HWSetupByID.
        const int32 k = tag - kTagPhones0;
        setParamToMemAPIById(uint16(PatchHeadPhone1Output + k), 0, uint32(v));
        if (CkNetDevInfo* dev = component ? component->getZQDevice() : nullptr)
            dev->SetHPhonePopupIndex(HeadPhoneNo(k), v);
    } else if (tag >= kTagReverbLevel0 && tag < kTagReverbLevel0 + 4) {
        if (hw && values) {
            component->addRedrawInfo(kTagReverbMatrix, tag - kTagReverbLevel0, this);
            hw->SetRevReturnLevel(tag - kTagReverbLevel0, v, this);
        }
    } else if (tag == kTagEButton) {
        if (hw) {
            // The button already holds v here, so the open and close methods find nothing to set
            // on it and do not come back through this branch.
            if (v)
                openAurelXEditor();
            else
                closeAurelXEditor();
            hw->OnOffReverbButton(key, v != 0);
        }
    } else if (tag == kTagReverbType) {
        reverbTypeChanged(v);
    } else if (tag == kTagReverbTime) {
        if (hw)
            hw->SetReverbTime(v, key);
    } else if (tag >= kTagMasterLevel0 && tag < kTagMasterLevel0 + 4) {
        const int32 n = tag - kTagMasterLevel0;
        if (masterLevel && masterLevel->getMatrix() && masterLevel->getMatrix()->knob(n)) {
            // The knob sets this level, not the page: the list goes back to
            // the device's, so that it shows no level that was never sent.
            CkNetDevInfo* dev = component && component->hasExtensionService() ? component->getZQDevice() : nullptr;
            if (dev) {
                const uint32 level = deviceMemory() ? getParamFromMemAPIById(uint16(SysLineOut1Level + n), 0)
                                                    : dev->masterLevel[n];
                if (uint32(v) != level)
                    setQuiet(value, int32(level));
            }
            return resultOk;
        }
        // The row is redrawn during a refresh too; only the write and the record update below are
        // skipped then.
        if (component && component->hasExtensionService())
            RedrawMatrix(kTagMasterMatrix, n);
        if (refreshing)
            return resultOk;
        setParamToMemAPIById(uint16(SysLineOut1Level + n), 0, uint32(v));
        // The record a refresh shows has it now, not once the memory reports
        // the write back.
        if (CkNetDevInfo* dev = component && component->hasExtensionService() ? component->getZQDevice() : nullptr)
            dev->masterLevel[n] = uint32(v);
    } else if (tag == kTagResetMasterLevel) {
        if (masterLevel)
            masterLevel->resetMasterLevelValues();
    } else if (tag >= kTagKnobControl1 && tag < kTagKnobControl1 + 4) {
        knobControlChanged(tag - kTagKnobControl1, v);
    } else if (tag == kTagHpf) {
        // A refresh shows the device's first input; the others are left as they are.
        if (component && !refreshing)
            component->hpfChanged(v);
    } else if (tag == kTagOpticalA || tag == kTagOpticalB) {
        digitalModeChanged(v, tag == kTagOpticalA);
        // Runs even if the mode was the same, so the shown sources match the device's memory in
        // either case.
        updateOutputRouting();
    } else if (tag == kTagReverbDestination) {
        reverbDestinationChanged(v);
    } else if (isRoutingTag(tag)) {
        // An output the device lacks at its rate and port modes (the page
        // shows it not) is never written.
        if (!isValidMenuID(value) || !outputRouting || !outputRouting->isUsable(tag))
            return resultOk;
        // Every refresh sets the lists from the device, once more for each
        // optical mode it reports back: only a source the device does not
        // have yet is written.
        const uint16 parameter = uint16(routingParameterOfTag(tag));
        const uint32 source = uint32(convertMenuIDToSourceID(tag, v));
        if (deviceMemory() && getParamFromMemAPIById(parameter, 0) == source)
            return resultOk;
        setParamToMemAPIById(parameter, 0, source);
        // Comes after the write, since the lists and the selected sources are read back from the
        // device's memory.
        refreshList(tag);
    }
    return resultOk;
}

// Shows one parameter reported by the device. Where there is a record, it is updated together with
// the page value; the last argument is not used.
void KorvaneXJHardwareInstanceController::setParam2HWSetupByID(uint16 parameter, int32 value, uint64)
{
    CkNetDevInfo* dev = component && component->hasExtensionService() ? component->getZQDevice() : nullptr;
    // The device's own values are shown, never written back to it.
    const bool wasRefreshing = refreshing;
    refreshing = true;
    if (parameter >= SysLineOut1Level && parameter <= SysLineOut4Level) {
        const int32 n = parameter - SysLineOut1Level;
        if (dev) {
            // The record takes the level before the value changes, as parameterChanged falls back
            // to the record when the row is on the knob and no memory is there. SysLineOut3Level
            // gives n = 2.
            dev->masterLevel[n] = uint32(value);
            SetMemAPIToHWSetup(kTagMasterLevel0 + n, uint32(value));
            // Drawn with the level it shows now.
            RedrawMatrix(kTagMasterMatrix, n);
        }
    } else if (parameter == SysOutputLevelKnob) {
        if (masterLevel)
            masterLevel->setKnobControl(value);
    } else if (parameter == PatchHeadPhone1Output || parameter == PatchHeadPhone2Output) {
        const int32 k = parameter - PatchHeadPhone1Output;
        if (dev) {
            dev->SetHPhonePopupIndex(HeadPhoneNo(k), value);
            SetMemAPIToHWSetup(kTagPhones0 + k, uint32(value));
        }
    } else if (parameter == FxRevType) {
        SetMemAPIToHWSetup(kTagReverbType, uint32(value));
        // If the page already stands at type 0, the call above sets nothing and no change follows,
        // so the time list would not be remade. The handler is therefore called directly.
        if (value == 0)
            reverbTypeChanged(0);
    } else if (parameter == FxRevTime) {
        SetMemAPIToHWSetup(kTagReverbTime, uint32(value));
    } else if (parameter == FxRevRoomSize) {
        reverbRoomSizeChanged();
    } else if (parameter >= FxRevBus1Level && parameter <= FxRevBus4Level) {
        const int32 n = parameter - FxRevBus1Level;
        if (dev) {
            dev->mixSetup[n].level = uint32(value);
            SetMemAPIToHWSetup(kTagReverbLevel0 + n, uint32(value));
            RedrawMatrix(kTagReverbMatrix, n);
        }
    } else if (parameter == PatchFxSend) {
        // The out-of-table 4 the device may hold is no mix of the page.
        if (dev && value >= 0 && value < 4) {
            SetMemAPIToHWSetup(kTagReverbDestination, uint32(value));
            reverbDestinationChanged(value);
        }
    } else if (isRoutingParameter(parameter) || parameter == SysDigitalMode) {
        // A single routing or mode report refreshes all outputs, because the rate and the port
        // modes decide what each list may offer.
        if (dev)
            showOutputRouting(*dev);
        if (parameter == SysDigitalMode && setting)
            setting->setDigitalMode(value);
    } else if (parameter == ChHpfFreq) {
        if (setting)
            setting->setHPF(uint32(value));
    }
    refreshing = wasRefreshing;
}

// Brings the routing controller to the device's state in a fixed order: rate and port modes first,
// then the lists that depend on them, and last the selected sources.
void KorvaneXJHardwareInstanceController::showOutputRouting(CkNetDevInfo& dev)
{
    if (!outputRouting)
        return;
    const uint32 mode = getParamFromMemAPIById(SysDigitalMode, 0);
    // A record without a rate (0) is treated as 44100.
    outputRouting->setFs(int32(dev.record().sampleRate ? dev.record().sampleRate : 44100));
    // Each row of the table splits one device mode into port A (column 0) and port B (column 1). A
    // mode of 4 or more would read past the table, so the port modes then stay as they are.
    if (mode < 4) {
        outputRouting->setDigitalMode(k_digitalModeList[mode][0], true);
        outputRouting->setDigitalMode(k_digitalModeList[mode][1], false);
    }
    outputRouting->updateAllLists(dev.getMemAPI());
    outputRouting->changeListConfigByFs();
    outputRouting->changeListConfigByDigitalOutMode(true);
    outputRouting->changeListConfigByDigitalOutMode(false);
    updateOutputRouting();
}

// Refreshes the whole page from the device's record and memory. Without a device the page keeps
// what it shows.
void KorvaneXJHardwareInstanceController::updateHWSetup()
{
    if (!component || !component->hasExtensionService())
        return;
    CkNetDevInfo* dev = component->getZQDevice();
    if (!dev)
        return;
    refreshing = true;
    if (headphone) {
        SetMemAPIToHWSetup(kTagPhones0, uint32(dev->GetHPhonePopupIndex(kHeadPhone1)));
        SetMemAPIToHWSetup(kTagPhones1, uint32(dev->GetHPhonePopupIndex(kHeadPhone2)));
    }
    if (revRouting) {
        FGuard guard(valuesLock);
        revRouting->remakeList(dev->mixSetup);
    }
    showOutputRouting(*dev);
    if (masterLevel) {
        masterLevel->updateInfo(dev->masterLevel);
        masterLevel->setKnobControl(int32(getParamFromMemAPIById(SysOutputLevelKnob, 0)));
    }
    if (setting) {
        setting->setHPF(getParamFromMemAPIById(ChHpfFreq, 0));
        setting->setDigitalMode(int32(getParamFromMemAPIById(SysDigitalMode, 0)));
    }
    refreshing = false;
}

void KorvaneXJHardwareInstanceController::RedrawMatrix(int32 tag, int32 row)
{
    IValue* v = values ? values->getValueByTag(tag) : nullptr;
    IMatrix* m = nullptr;
    if (!v || v->queryInterface(IMatrix::iid, reinterpret_cast<void**>(&m)) != resultOk || !m)
        return;
    const int32 count = m->getRowCount();
    // A row outside the matrix falls back to the first: with four rows, both -1 and 4 redraw row
    // 0. An empty matrix is left alone.
    if (count > 0)
        m->redrawRow(row >= 0 && row < count ? row : 0);
    m->release();
}

// ---- reverb editor ---------------------------------------------------------

void KorvaneXJHardwareInstanceController::addAurelXPlugin(CustomPaneQpxPlugin* plugin)
{
    // The page holds one plug-in at a time, and passing null just removes it. The old one is
    // released before the new one gets its reference, so a caller passing the same plug-in again
    // must hold a reference of its own.
    removeAurelXPlugin();
    reverbPlugin = plugin;
    if (reverbPlugin)
        reverbPlugin->addRef();
}

void KorvaneXJHardwareInstanceController::removeAurelXPlugin()
{
    if (!reverbPlugin)
        return;
    // The editor is closed while the plug-in is still held, since closing also detaches the device
    // memory from it.
    closeAurelXEditor();
    reverbPlugin->release();
    reverbPlugin = nullptr;
}

void KorvaneXJHardwareInstanceController::SetMemAPItoAurelX(bool on)
{
    IKorvanePlugin* plugin = nullptr;
    Qpx::IComponent* comp = reverbPlugin ? reverbPlugin->getComponent() : nullptr;
    if (!comp || comp->queryInterface(IKorvanePlugin::iid, reinterpret_cast<void**>(&plugin)) != resultOk || !plugin)
        return;
    IZQMemAPI* mem = deviceMemory();
    // The order keeps the plug-in from being available without memory: switching on sets the
    // memory first, switching off withdraws availability first. With no device, switching on
    // leaves it unavailable.
    if (on) {
        if (mem)
            plugin->SetMemAPI(mem, 0, false);
        plugin->SetAvailable(mem != nullptr);
    } else {
        plugin->SetAvailable(false);
        if (mem)
            plugin->SetMemAPI(nullptr, 0, false);
    }
    plugin->release();
}

void KorvaneXJHardwareInstanceController::openAurelXEditor()
{
    if (!reverbPlugin)
        return;
    if (!editorWindow) {
        // The plug-in's editor in a host window of the template for this
        // host's version.
        IGuiDescription* gui = component ? component->getGuiDescription() : nullptr;
        const char* templateName = reverbPlugin->getTemplateName();
        // The false makes the pointer take over the reference from new without adding one, so the
        // controller is freed at the end of the block if no window has taken it.
        IPtr<CustomPanePluginEditController> editor(
            new CustomPanePluginEditController(reverbPlugin, reverbPlugin->getHostContext()), false);
        IWindow* w = nullptr;
        if (gui && templateName && gui->createWindow(templateName, editor, &w) == resultOk && w) {
            // The page keeps the reference createWindow handed out; closeAurelXEditor or
            // windowClosed releases it.
            editorWindow = w;
            editorWindow->open();
            editorWindow->setCloseNotification(this);
            std::string title = "ZQ640 Aurel";
            if (CkNetDevInfo* dev = component->getZQDevice()) {
                char8 name[256] = {};
                dev->GetDeviceName(name, sizeof name);
                title = std::string(name) + " Aurel";
            }
            editorWindow->setTitle(c16(u16(title.c_str())));
        }
        CkNetDevInfo* dev = component ? component->getZQDevice() : nullptr;
        // A rate of 0 is unknown and is not passed on; the plug-in keeps the rate it has.
        if (dev && dev->record().sampleRate != 0)
            reverbPlugin->setFs(double(dev->record().sampleRate));
        SetMemAPItoAurelX(true);
    } else {
        editorWindow->toFront();
    }
    // Needed when the editor is opened by something other than the button. The test for 0 stops
    // the resulting change from setting it again.
    IValue* button = values ? values->getValueByTag(kTagEButton) : nullptr;
    if (button && button->getInt() == 0)
        button->setInt(1, true);
}

void KorvaneXJHardwareInstanceController::closeAurelXEditor()
{
    SetMemAPItoAurelX(false);
    if (!editorWindow)
        return;
    IWindow* w = editorWindow;
    // The member is cleared and the notification removed before dispose; otherwise windowClosed
    // could run from within it and release the window a second time.
    editorWindow = nullptr;
    w->setCloseNotification(nullptr);
    w->dispose();
    w->release();
    IValue* button = values ? values->getValueByTag(kTagEButton) : nullptr;
    if (button && button->getInt() != 0)
        button->setInt(0, true);
}

// Handles a window that closes without closeAurelXEditor. It is already going, so there is no
// dispose here, only the release of the page's reference.
void KorvaneXJHardwareInstanceController::windowClosed(IWindow* window)
{
    if (!window || window != editorWindow)
        return;
    SetMemAPItoAurelX(false);
    // Cleared before the button is set to 0: that change leads to closeAurelXEditor, which then
    // finds no window and stops.
    editorWindow = nullptr;
    window->release();
    if (CHWSetup* hw = component && component->hasExtensionService() ? component->getHWSetup() : nullptr)
        hw->OnOffReverbButton(key, false);
    IValue* button = values ? values->getValueByTag(kTagEButton) : nullptr;
    if (button && button->getInt() != 0)
        button->setInt(0, true);
}

} // namespace Ostrel
