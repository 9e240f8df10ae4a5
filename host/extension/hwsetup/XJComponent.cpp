/*
 * Runs the hardware-setup window: one component holds the window description, the page-selection
 * values, the page controllers and the window itself. The constructor registers the component and
 * fetches a temporary memory from the owner; initialize then loads the description, makes a first
 * page controller and creates the values. Opening refreshes the pages, creates or raises the
 * window and selects a tab, while parameterChanged keeps the tab value and the page flags in step.
 * terminate undoes this, starting with the window. KorvaneDevice is a separate host object that
 * reaches the component through the static instance pointer.
 */
#include "XJComponent.h"

#include "DeviceInfo.h"
#include "PaneClassIds.h"
#include "PageValues.h"
#include "ServiceClasses.h"
#include "Text16.h"
#include "ThreadRule.h"

#include "module/QpxVendor.h"

#include <atomic>
#include <cstring>

namespace Ostrel {

// Not an owning pointer: the constructor sets it and the destructor clears it, and instance adds
// no reference.
static std::atomic<KorvaneXJComponent*> gComponent{nullptr};

KorvaneXJComponent* KorvaneXJComponent::instance()
{
    return gComponent.load();
}

KorvaneXJComponent::KorvaneXJComponent(IXJComponentOwner* owner) : owner(owner)
{
    gComponent = this;
    // A failed call resets the pointer, so that neither the pages nor DeleteTempMemAPI are given a
    // half-made memory.
    if (owner && owner->CreateTempMemAPI(&tempMemory) != 0)
        tempMemory = nullptr;
}

// Repeats most of terminate for a component released without it. After terminate these members are
// null or empty and the steps do nothing.
KorvaneXJComponent::~KorvaneXJComponent()
{
    KorvaneXJComponent* self = this;
    // Clears the global only if it still points here, so a component constructed later stays
    // registered. The local copy is needed because a failed exchange writes into its first
    // argument.
    gComponent.compare_exchange_strong(self, nullptr);
    removeAllHardwareController();
    delete pageValues;
    if (description)
        description->release();
    if (tempMemory && owner)
        owner->DeleteTempMemAPI(tempMemory);
}

ResultCode KorvaneXJComponent::queryInterface(const TUID _iid, void** obj)
{
    // FUnknown is reachable through more than one base, so the cast picks one, and each query for
    // it yields the same pointer.
    if (queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPlugController*>(this)) ||
        queryInterfaceAs<IPlugController>(_iid, obj, this) || queryInterfaceAs<IPlugController2>(_iid, obj, this) ||
        queryInterfaceAs<IPlugController3>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// Returns true only once description holds a loaded description. The interfaces queried along the
// way are released before it returns.
bool KorvaneXJComponent::loadGuiDescription()
{
    IHostApplicationW* app = nullptr;
    IHostClasses* hostClasses = nullptr;
    if (!context || context->queryInterface(IHostApplicationW::iid, reinterpret_cast<void**>(&app)) != resultOk)
        return false;
    // Only the presence of this interface matters; it is not used further.
    app->release();
    if (context->queryInterface(IHostClasses::iid, reinterpret_cast<void**>(&hostClasses)) != resultOk)
        return false;
    void* obj = nullptr;
    if (hostClasses->createHostObject(IGuiDescription::iid, &obj) == resultOk && obj) {
        auto* gui = static_cast<IGuiDescription*>(obj);
        if (gui->loadDescription(owner ? owner->getModule() : nullptr, c16(u16("zq640.srf"))) == resultOk)
            description = gui;
        else
            gui->release();
    }
    hostClasses->release();
    return description != nullptr;
}

ResultCode KorvaneXJComponent::initialize(FUnknown* ctx)
{
    ZQ_EXPECT_MAIN_THREAD();
    // Set first, because loading the description, creating the page controller and setupParameters
    // all read it.
    context = ctx;
    if (!description && !loadGuiDescription())
        return resultFalse;
    CkNetDevInfo* dev = getZQDevice();
    // A repeated call keeps existing pages. Without a device the first page gets key 0.
    if (pages.empty())
        createHardwareController(dev ? dev->GetGuid() : 0);
    setupParameters();
    return resultOk;
}

ResultCode KorvaneXJComponent::terminate()
{
    ZQ_EXPECT_MAIN_THREAD();
    // The window goes first, while the description, page controllers and values it was built on
    // still exist.
    HideWindow();
    removeAllHardwareController();
    if (description) {
        description->release();
        description = nullptr;
    }
    delete pageValues;
    pageValues = nullptr;
    if (tempMemory && owner)
        owner->DeleteTempMemAPI(tempMemory);
    tempMemory = nullptr;
    context = nullptr;
    return resultOk;
}

// Creates one value for the selected page and one 0/1 value per page. It does nothing while
// pageValues exists, so CloseWindow has to clear that pointer to get fresh values.
void KorvaneXJComponent::setupParameters()
{
    IHostClasses* hostClasses = nullptr;
    // The query comes last in the condition, so the early outs do not leave a reference behind.
    if (pageValues || !context ||
        context->queryInterface(IHostClasses::iid, reinterpret_cast<void**>(&hostClasses)) != resultOk)
        return;
    pageValues = new PValueContainer(hostClasses, static_cast<IPlugController*>(this));
    hostClasses->release();
    IValue* select = pageValues->addIntValue(kPageSelectTag, "pageSelect", 0, kPageCount - 1, 0);
    for (int32 k = 0; k < kPageCount; ++k)
        pageValues->addIntValue(kFirstPageTag + k, ("pageSelect" + std::to_string(k)).c_str(), 0, 1, 0);
    // pageSelect0 was created as 0 too; handling a change of pageSelect in parameterChanged is
    // what sets it to 1.
    if (select)
        select->setInt(0, true);
}

// Hands out the container's own pointer without adding a reference. On failure the output is left
// untouched.
ResultCode KorvaneXJComponent::getParameter(const char8* name, IParameter** out)
{
    IValue* v = pageValues && name && out ? pageValues->getValue(name) : nullptr;
    if (!v)
        return resultFalse;
    *out = v;
    return resultOk;
}

// Couples the page number and the page flags in both directions. With the number at 2, pageSelect2
// becomes 1 and the other flags 0; a change of pageSelect2 sets the number to 2.
ResultCode KorvaneXJComponent::parameterChanged(IParameter* value, int32 tag)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!pageValues || !value)
        return resultOk;
    if (tag == kPageSelectTag) {
        const int32 v = value->getInt();
        for (int32 k = 0; k < kPageCount; ++k)
            setQuiet(pageValues->getValueByTag(kFirstPageTag + k), k == v ? 1 : 0);
    } else if (tag >= kFirstPageTag && tag < kFirstPageTag + kPageCount) {
        IValue* select = pageValues->getValueByTag(kPageSelectTag);
        // Acts only if the page really differs, which ends the round trip between number and
        // flags.
        if (select && select->getInt() != tag - kFirstPageTag) {
            select->setInt(tag - kFirstPageTag, true);
            // Remembered so that openHWSetup returns to this page. A direct change of the number
            // does not update it.
            tabToOpen = tag;
        }
    }
    return resultOk;
}

// Names are matched exactly and with case; a null name fails.
ResultCode KorvaneXJComponent::testCondition(const char8* name)
{
    static const char8* const kConditions[] = {"showHeadphoneRouting", "showReverbRouting", "showMasterLevel",
                                               "showSettings", "showOutputRouting"};
    for (const char8* c : kConditions)
        if (name && std::strcmp(name, c) == 0)
            return resultOk;
    return resultFalse;
}

ResultCode KorvaneXJComponent::lookupSubController(const char8* name, IPlugController** out)
{
    if (!name || !out || std::strncmp(name, "hardware", 8) != 0)
        return resultFalse;
    *out = nullptr;
    // Only "hardware" and one digit.
    const char8 digit = name[8];
    // The prefix match ensures that name[8] can be read, and name[9] is looked at only after a
    // digit was found. "hardware0" is the first page, "hardware10" is refused.
    if (digit < '0' || digit > '9' || name[9] != 0)
        return resultFalse;
    const size_t n = size_t(digit - '0');
    if (n >= pages.size())
        return resultFalse;
    *out = pages[n]->asController();
    return resultOk;
}

// Drops the component's reference when the window closes by itself. A window already given up by
// HideWindow no longer matches and is ignored.
void KorvaneXJComponent::windowClosed(IWindow* w)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (w && w == window) {
        window->release();
        window = nullptr;
    }
}

CkNetDevInfo* KorvaneXJComponent::getZQDevice()
{
    return owner ? owner->getZQDevice() : nullptr;
}

CHWSetup* KorvaneXJComponent::getHWSetup()
{
    return owner ? owner->getHWSetup() : nullptr;
}

void KorvaneXJComponent::addRedrawInfo(int32 tag, int32 row, IRedrawMatrixTarget* controller)
{
    if (owner)
        owner->addRedrawInfo(tag, row, controller);
}

void KorvaneXJComponent::hpfChanged(int32 index)
{
    if (owner)
        owner->hpfChanged(index);
}

void KorvaneXJComponent::openHWSetup()
{
    openHWSetupDialogByTagOfTab(tabToOpen);
}

// Also serves a window that is already open: it is raised and switched to the requested tab.
void KorvaneXJComponent::openHWSetupDialogByTagOfTab(int32 tag)
{
    ZQ_EXPECT_MAIN_THREAD();
    if (!pageValues)
        return;
    // Only opening is put off, not switching tabs in an open window. The tag is kept so that a
    // later openHWSetup lands on the requested page.
    if (!window && owner && owner->deferWindow()) {
        tabToOpen = tag;
        return;
    }
    // Done before the window is created or raised, so the pages are refreshed by the time it
    // appears.
    RefreshHWSetupAllDevices();
    if (window) {
        window->toFront();
    } else if (description) {
        IWindow* w = nullptr;
        if (description->createWindow("AudioHardwareSetupPanel", static_cast<IPlugController*>(this), &w) ==
                resultOk &&
            w) {
            // Keeps the reference from createWindow until windowClosed or HideWindow releases it.
            // It is stored before open, so a close notice arriving during that call already finds
            // its window.
            window = w;
            window->setCloseNotification(this);
            window->open();
            SetTitle();
        }
    }
    // A tag outside the page range selects the first page.
    if (tag < kFirstPageTag || tag >= kFirstPageTag + kPageCount)
        tag = kFirstPageTag;
    if (IValue* select = pageValues->getValueByTag(kPageSelectTag))
        select->setInt(tag - kFirstPageTag, true);
    tabToOpen = tag;
}

// Without an owner a general title is used; with an owner but no device the title stays as it is.
void KorvaneXJComponent::SetTitle()
{
    if (!window)
        return;
    if (!owner) {
        window->setTitle(c16(u16("Audio Hardware Setup")));
        return;
    }
    CkNetDevInfo* dev = getZQDevice();
    if (!dev)
        return;
    // Zeroed so that the text is terminated even if nothing is written to it.
    char8 name[256] = {};
    dev->GetDeviceName(name, sizeof name);
    window->setTitle(c16(u16((std::string(name) + " Hardware Setup").c_str())));
}

void KorvaneXJComponent::HideWindow()
{
    if (!window)
        return;
    IWindow* w = window;
    // The member and the notification are cleared before dispose, so windowClosed cannot release
    // the same window a second time. The component's reference goes last and keeps w alive through
    // dispose.
    window = nullptr;
    w->setCloseNotification(nullptr);
    w->dispose();
    w->release();
}

// Closes the window and starts over with new values, which puts the selection back to the first
// page; tabToOpen is kept. The page controllers stay and set up their parameters after the
// component's own values exist.
void KorvaneXJComponent::CloseWindow()
{
    HideWindow();
    delete pageValues;
    pageValues = nullptr;
    setupParameters();
    for (KorvaneXJHardwareInstanceController* c : pages)
        c->setupParameters();
}

int32 KorvaneXJComponent::GetHWSetupInfo(char8* name, size_t size, int32* tab)
{
    if (!owner || !name || size == 0 || !tab)
        return 0;
    // Cleared before the window and device checks, so a result of 0 leaves an empty name and tab
    // 0, provided the arguments themselves were usable.
    name[0] = 0;
    *tab = 0;
    CkNetDevInfo* dev = getZQDevice();
    if (!window || !dev)
        return 0;
    dev->GetDeviceName(name, size);
    IValue* select = pageValues ? pageValues->getValueByTag(kPageSelectTag) : nullptr;
    *tab = select ? select->getInt() + kFirstPageTag : 0;
    return 1;
}

KorvaneXJHardwareInstanceController* KorvaneXJComponent::GetHardwareController(uint64 key)
{
    for (KorvaneXJHardwareInstanceController* c : pages)
        if (c->getKey() == key)
            return c;
    return nullptr;
}

// A key without a page is ignored.
void KorvaneXJComponent::RefreshHWSetupByGuid(uint64 key)
{
    if (KorvaneXJHardwareInstanceController* c = GetHardwareController(key))
        c->updateHWSetup();
}

void KorvaneXJComponent::RefreshHWSetupAllDevices()
{
    for (KorvaneXJHardwareInstanceController* c : pages)
        c->updateHWSetup();
}

// The reverb of a type as a plug-in hosted by the extension, made through
// the host's component factory by class id.
CustomPaneQpxPlugin* KorvaneXJComponent::createReverbPlugin(int32 type, bool anyType)
{
    // With anyType set, types outside 0 to 2 are accepted and fall through to Hall below; without
    // it they yield null.
    if (!context || (!anyType && (type < 0 || type > 2)))
        return nullptr;
    // 1 is Room and 2 is Plate, in the order of k_reverbTypes. The three choices have to agree, or
    // the pane would be paired with another reverb's component or name.
    const TUID& cid = type == 1 ? kCustomPaneRevRoomComponentId : type == 2 ? kCustomPaneRevPlateComponentId
                                                                            : kCustomPaneRevHallComponentId;
    const TUID& preset = type == 1 ? kRevRoomComponentId : type == 2 ? kRevPlateComponentId : kRevHallComponentId;
    const char* name = type == 1 ? kRevRoomName : type == 2 ? kRevPlateName : kRevHallName;
    auto* plugin = new CustomPaneQpxPlugin;
    if (!plugin->setupPlugin(FUID(cid), FUID(preset), context)) {
        plugin->release();
        return nullptr;
    }
    plugin->setNames(Get_QRP_QPX_VENDOR_STRING(), name);
    return plugin;
}

// The creation reference of the controller stays with pages until removeAllHardwareController
// releases it; the returned pointer is only lent. A page is added even if no reverb plug-in could
// be made.
IPlugController* KorvaneXJComponent::createHardwareController(uint64 key)
{
    if (!owner || !owner->getHWSetup())
        return nullptr;
    auto* c = new KorvaneXJHardwareInstanceController(this, key);
    c->initialize(context);
    if (CustomPaneQpxPlugin* plugin = createReverbPlugin(owner->getHWSetup()->GetReverbType(), true)) {
        c->addAurelXPlugin(plugin);
        // Gives up the reference from createReverbPlugin, so from here the plug-in lives on what
        // the controller holds.
        plugin->release();
    }
    pages.push_back(c);
    return c->asController();
}

bool KorvaneXJComponent::createAurelXPlugin(KorvaneXJHardwareInstanceController* controller)
{
    if (!owner || !owner->getHWSetup() || !controller)
        return false;
    // Stricter than in createHardwareController: a type outside 0 to 2 makes this return false
    // instead of choosing Hall.
    CustomPaneQpxPlugin* plugin = createReverbPlugin(owner->getHWSetup()->GetReverbType(), false);
    if (!plugin)
        return false;
    controller->addAurelXPlugin(plugin);
    plugin->release();
    return true;
}

// Only takes the pointer out of the list and calls neither terminate nor release. It returns
// straight after erase, which invalidates the iterator.
void KorvaneXJComponent::removeHardwareController(KorvaneXJHardwareInstanceController* controller)
{
    for (auto it = pages.begin(); it != pages.end(); ++it)
        if (*it == controller) {
            pages.erase(it);
            return;
        }
}

void KorvaneXJComponent::removeAllHardwareController()
{
    std::vector<KorvaneXJHardwareInstanceController*> all;
    // The list is emptied before any controller is terminated, so calls coming back into the
    // component meanwhile find no page that is about to go.
    all.swap(pages);
    for (KorvaneXJHardwareInstanceController* c : all) {
        c->terminate();
        c->release();
    }
}

void KorvaneXJComponent::CloseAurelX()
{
    for (KorvaneXJHardwareInstanceController* c : pages)
        c->closeAurelXEditor();
}

// ---- the host device -------------------------------------------------------

FUnknown* KorvaneDevice::newInstance(void*)
{
    // The cast chooses one of two bases that lead to FUnknown. The new device starts with a count
    // of 1, which belongs to the caller.
    return static_cast<IPluginBase*>(new KorvaneDevice);
}

KorvaneDevice::~KorvaneDevice()
{
    // Covers a device that is released without terminate.
    dropHostClasses(hostClasses);
}

ResultCode KorvaneDevice::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(this)) ||
        queryInterfaceAs<IPluginBase>(_iid, obj, this) || queryInterfaceAs<IPlugDevice>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode KorvaneDevice::initialize(FUnknown* context)
{
    // Initialization fails if the host classes cannot be obtained from the context.
    return holdHostClasses(context, hostClasses) ? resultOk : resultFalse;
}

ResultCode KorvaneDevice::terminate()
{
    dropHostClasses(hostClasses);
    return resultOk;
}

// Reports success even when no component exists and nothing opens. Otherwise the window comes up
// on the remembered tab.
ResultCode KorvaneDevice::createPanel()
{
    if (KorvaneXJComponent* c = KorvaneXJComponent::instance())
        c->openHWSetup();
    return resultOk;
}

} // namespace Ostrel
