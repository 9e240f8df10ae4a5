// An extension module built the way the real ones are, for the host's
// tests: a "Service" that registers for everything the host offers and
// logs what it is told, a "Device Detection" class, a device-menu class that
// opens a window, and a conformance check that calls every host interface
// through raw slot numbers.
#include "RawSlots.h"
#include "TestObjects.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"
#include "stavio/StavioInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Ostrel;

namespace {

// Holds one event per line. It belongs to the module and not to the service, so the log can still
// be read after the service has terminated.
std::string gEvents;
int gIdleCount = 0;

void event(const std::string& e)
{
    gEvents += e;
    gEvents += '\n';
}

// The three ids differ only in their first word. kDeviceCid also appears as a literal in
// RawSlots.cpp and has to stay equal to it.
const FUID kServiceCid(0x57A71000u, 0x11112222u, 0x33334444u, 0x55556666u);
const FUID kDetectorCid(0x57A71001u, 0x11112222u, 0x33334444u, 0x55556666u);
const FUID kDeviceCid(0x57A71002u, 0x11112222u, 0x33334444u, 0x55556666u);

// The step through unsigned char keeps bytes above 127 from being sign-extended.
std::u16string u16(const char* s)
{
    std::u16string out;
    while (*s)
        out.push_back(char16_t(static_cast<unsigned char>(*s++)));
    return out;
}
// Points into the string it is given, so callers keep that string in a local; a temporary would be
// gone before the host reads the text.
const char16* c16(const std::u16string& s)
{
    return reinterpret_cast<const char16*>(s.c_str());
}
// Keeps the low byte of each unit. Null gives an empty string, so a missing application name fails
// the gate in initialize without a crash.
std::string to8(const char16* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(char(*s));
    return out;
}

// Takes the interface id from the type asked for, which is what makes the cast from void* right.
// The caller owns the returned reference and has to release it; without a host or an object the
// result is null.
template <class I>
I* hostObject(IHostClasses* classes)
{
    void* obj = nullptr;
    if (!classes || classes->createHostObject(I::iid, &obj) != resultOk)
        return nullptr;
    return static_cast<I*>(obj);
}

// queryInterface of the module's host classes: the interfaces Is, and
// FUnknown through the IPluginBase side.
template <class... Is, class T>
ResultCode queryPluginInterface(T* self, const TUID _iid, void** obj)
{
    // Tries the interfaces from left to right and stops at the first match. FUnknown goes last and
    // by way of IPluginBase, because these classes inherit several interfaces and a direct cast to
    // FUnknown could be ambiguous.
    if ((queryInterfaceAs<Is>(_iid, obj, self) || ...) ||
        queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(self)))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// The two rows behind the "matrix" value. Texts are fixed and only the on/off states can change,
// each change being logged.
class TestMatrix : public TestMatrixDef {
public:
    ResultCode getString(int32 row, const char8* key, const char16** text) override
    {
        // Keeps the text alive after the return. The next call overwrites it, so the host has to
        // use or copy one text before asking for another.
        static std::u16string buf;
        if (row < 0 || row > 1 || !text)
            return resultFalse;
        // The key "name" gives "Mix 1" or "Mix 2"; any other key gives the level. Row 1 with
        // another key, for example, reads "-6.0 dB".
        buf = u16(std::strcmp(key, "name") == 0 ? (row ? "Mix 2" : "Mix 1") : (row ? "-6.0 dB" : "0.0 dB"));
        *text = c16(buf);
        return resultOk;
    }
    // Masks the row instead of refusing it, so the index always stays within the two states: row 3
    // reads the state of row 1.
    ResultCode getState(int32 row, const char8*, bool* state) override
    {
        *state = states[row & 1];
        return resultOk;
    }
    ResultCode setState(int32 row, const char8*, bool state) override
    {
        // A row outside the matrix changes nothing and logs nothing.
        if (row < 0 || row > 1)
            return resultFalse;
        states[row] = state;
        event("matrix " + std::to_string(row) + (state ? " on" : " off"));
        return resultOk;
    }

private:
    bool states[2] = {false, false};
};

// The sub-view "sub" of the test window.
class SubController : public TestObject<IPlugController> {
public:
    // Made and attached in makeValues. The reference belongs to this controller, which releases it
    // in its destructor.
    IValue* gain = nullptr;
    ResultCode getParameter(const char8* name, IParameter** out) override
    {
        // Answers only "gain", and only once the value exists; the pointer is handed out without a
        // further reference.
        if (std::strcmp(name, "gain") != 0 || !gain)
            return resultFalse;
        *out = gain;
        return resultOk;
    }
    ResultCode parameterChanged(IParameter* v, int32 tag) override
    {
        event("sub changed " + std::to_string(tag) + " " + std::to_string(v->getInt()));
        return resultOk;
    }

private:
    ~SubController() override
    {
        if (gain)
            gain->release();
    }
};

class TestService;
// Lets the device class and the exported functions reach the service. Set by the constructor and
// cleared by the destructor, so it has to be tested before use.
TestService* gService = nullptr;

// Collects host objects in initialize, signs up with them and then logs each call it receives. It
// is also the controller of the test window and dialog, whose parameters are the entries of
// values. terminate can be refused by the host and repeated; cleanUp gives everything back and is
// shared by terminate and the destructor.
class TestService : public IPluginBase,
                    public IIdleHandler,
                    public IProjectNotification2,
                    public IProjectStorageNotification,
                    public IDependent,
                    public IPlugController,
                    public IPlugController2,
                    public IPlugController3,
                    public IPortRegistryNotification,
                    public ICloseWindowNotification {
public:
    TestService() { gService = this; }

    // Returns resultFalse only in the checks at the top, before any reference is kept. After that
    // a host object that cannot be had is skipped, and the service starts without it.
    ResultCode initialize(FUnknown* context) override
    {
        FUnknownPtr<IHostApplicationW> app(context);
        FUnknownPtr<IHostClasses> hc(context);
        if (!app || !hc)
            return resultFalse;
        // The host gate: only a "Stavio" with a version.
        if (to8(app->getApplicationName()) != "Stavio" || !app->getApplicationVersion()) {
            event("gate refused " + to8(app->getApplicationName()));
            return resultFalse;
        }
        // Moves the reference out of the smart pointer into the member; cleanUp releases it as the
        // last one.
        classes = hc.take();
        // The platform is not kept: terminate asks for it again when it needs it.
        if (IPlatform* p = hostObject<IPlatform>(classes)) {
            p->addIdleHandler(this);
            p->release();
        }
        if ((projects = hostObject<IProjectInformation>(classes)))
            projects->addProjectNotification(this);
        if ((registry = hostObject<IPortRegistry2>(classes))) {
            registry->addPortNotification(this);
            // Asked for only when there is a registry, so updates may be null and is tested
            // wherever it is used.
            if ((updates = hostObject<IUpdateHandler>(classes)))
                updates->addDependent(registry, this);
        }
        if (IDeviceList* list = hostObject<IDeviceList>(classes)) {
            if ((mixer = list->findDevice("QPX Mixer"))) {
                // The mixer is kept after the list it came from has been released, so it needs a
                // reference of its own.
                mixer->addRef();
                if (updates)
                    updates->addDependent(mixer, this);
            }
            list->release();
        }
        if ((gui = hostObject<IGuiDescription>(classes))) {
            std::u16string file = u16("test.srf");
            // A description that fails to load is only logged. The service still starts, so a test
            // sees the line in the events.
            if (gui->loadDescription(moduleHandle, c16(file)) != resultOk)
                event("description not loaded");
        }
        makeValues();
        if (IDeviceList2* list = hostObject<IDeviceList2>(classes)) {
            entry = list->addDeviceEntry(kDeviceCid, 0, 0);
            list->release();
        }
        event("init");
        // Runs last, when everything is signed up and "init" is logged, so a load held here has a
        // service that already answers the host.
        holdTheLoad();
        return resultOk;
    }

    // For the tests of a quit asked for while modules load: with
    // STAVIO_TEST_HOLD_LOAD=ask the load asks a question (a modal box in a
    // host with windows); with fifo:PATH it waits until a byte comes on that
    // FIFO. Either is said on stderr first.
    void holdTheLoad()
    {
        const char* hold = std::getenv("STAVIO_TEST_HOLD_LOAD");
        // Without the variable the load goes straight on.
        if (!hold)
            return;
        const std::string how = hold;
        if (how == "ask") {
            std::fprintf(stderr, "test module: asking while it loads\n");
            askAlert();
        } else if (how.rfind("fifo:", 0) == 0) {
            // Skips the 5 characters of "fifo:" so that only the path is printed and opened.
            std::fprintf(stderr, "test module: waiting on %s while it loads\n", how.c_str() + 5);
            // Opening a FIFO for reading blocks until somebody opens it for writing, and the read
            // then waits for the byte or for the writer to close. If the open fails, the load goes
            // on at once.
            const int fd = ::open(how.c_str() + 5, O_RDONLY);
            char byte = 0;
            if (fd >= 0) {
                (void)!::read(fd, &byte, 1);
                ::close(fd);
            }
        }
    }

    // Asks the host first. A refusal returns before anything is released, so the service goes on
    // working and the host can call again; each refusal is counted for the test.
    ResultCode terminate() override
    {
        if (IPlatform2* p = hostObject<IPlatform2>(classes)) {
            bool allowed = p->isTerminationAllowed();
            if (!allowed) {
                p->release();
                ++refusals;
                event("terminate refused");
                return resultFalse;
            }
            // Taken off here, while the platform object is at hand, so that no idle call arrives
            // after cleanUp.
            p->removeIdleHandler(this);
            p->release();
        }
        cleanUp();
        event("terminate");
        return resultOk;
    }

    // Also run when the host gives up on a service that never let go.
    void cleanUp()
    {
        // Each pointer is set to null once released, so the second run from the destructor finds
        // nothing left to do. The window goes first, as it still uses this service, its values and
        // its sub-controller.
        if (window) {
            window->dispose();
            window->release();
            window = nullptr;
        }
        // Gives back the reference that add stored for each value.
        for (IValue* v : values)
            v->release();
        values.clear();
        if (sub) {
            sub->release();
            sub = nullptr;
        }
        // Signs off before the release, as the pointer may no longer be used afterwards.
        if (projects) {
            projects->removeProjectNotification(this);
            projects->release();
            projects = nullptr;
        }
        if (registry) {
            registry->removePortNotification(this);
            if (updates)
                updates->removeDependent(registry, this);
            registry->release();
            registry = nullptr;
        }
        // updates must still be there for this, so it is released only after the registry and the
        // mixer have been signed off.
        if (mixer) {
            if (updates)
                updates->removeDependent(mixer, this);
            mixer->release();
            mixer = nullptr;
        }
        if (updates) {
            updates->release();
            updates = nullptr;
        }
        if (gui) {
            gui->release();
            gui = nullptr;
        }
        // Needs classes, which is why that one is released last. On a second run classes is null,
        // hostObject returns null and the pool is left alone.
        if (IDefaultPool* pool = hostObject<IDefaultPool>(classes)) {
            // Read back by the test after the module is gone.
            pool->setInt("StavioTest", "terminated", 1);
            pool->setInt("StavioTest", "refusals", refusals);
            pool->release();
        }
        if (classes) {
            classes->release();
            classes = nullptr;
        }
    }

    // IIdleHandler
    void onIdle() override { ++gIdleCount; }

    // IProjectNotification2
    void projectActivated(IProject* p) override { event("activated " + to8(p->getTitle())); }
    void projectDeactivated(IProject* p) override { event("deactivated " + to8(p->getTitle())); }
    // Also signs up for the project's saving, which is what leads to beforeProjectSaved.
    // projectRemoved undoes it for the same project.
    void projectAdded(IProject* p) override
    {
        event("added " + to8(p->getTitle()));
        p->addStorageNotification(this);
    }
    void projectRemoved(IProject* p) override
    {
        event("removed " + to8(p->getTitle()));
        p->removeStorageNotification(this);
    }
    // The answer is switched from outside through StavioTest_refuseClose.
    ResultCode canProjectClose(IProject*) override { return refuseClose ? resultFalse : resultOk; }
    void beforeProjectActivation(IProject* p) override
    {
        // Logs whether the project came from a file and, if it carries the "TEST" attribute,
        // whether the data from beforeProjectSaved came back intact. A project without the
        // attribute gets no "stored" part at all.
        std::string e = "before activation " + to8(p->getTitle()) + " loaded=" + std::to_string(p->isLoadedFromFile());
        FUnknownPtr<IProjectObject> po(p);
        FVariant v;
        if (po && po->getProjectAttribute("TEST", v) == resultOk) {
            FUnknownPtr<IAttributes2> list(v.getObject());
            uint8_t bytes[512] = {};
            uint32 size = 0;
            // The size is checked along with the result, so data that came back shortened counts
            // as bad.
            bool ok = list && list->getBinaryData("BIN", bytes, sizeof bytes, &size) == resultOk && size == 512;
            // Must use the same formula as beforeProjectSaved. It wraps at 256: byte 36 is 255,
            // and byte 37 is 262 - 256 = 6. The loop ends at the first difference.
            for (int i = 0; ok && i < 512; ++i)
                ok = bytes[i] == uint8_t(i * 7 + 3);
            FVariant n;
            // Only tested when the bytes were right; ok then stands for both. GAIN and NAME are
            // stored too but not compared here.
            ok = ok && list->get("NUM", n) == resultOk && n.getInt() == -12345;
            e += ok ? " stored=ok" : " stored=bad";
        }
        event(e);
    }

    // IProjectStorageNotification
    void beforeProjectSaved(IProject* p) override
    {
        // Logged before the host objects are asked for, so the event appears even if nothing can
        // be stored.
        event("before save " + to8(p->getTitle()));
        FUnknownPtr<IProjectObject> po(p);
        IAttributes2* list = hostObject<IAttributes2>(classes);
        if (!po || !list)
            return;
        uint8_t bytes[512];
        // Runs through changing values, including zeros and bytes above 127, so a store that
        // treats the data as text would damage it.
        for (int i = 0; i < 512; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        list->set("NUM", FVariant(int64(-12345)));
        list->set("GAIN", FVariant(0.25));
        // The tab puts a control character into the stored text.
        list->set("NAME", FVariant("Live\tset"));
        list->setBinaryData("BIN", bytes, sizeof bytes, true);
        po->setProjectAttribute("TEST", FVariant(static_cast<FUnknown*>(list), false), 1);
        // The service keeps no reference to the list after handing it to the project.
        list->release();
    }

    // IDependent
    void update(FUnknown* changed, int32 message) override
    {
        // The service depends on two objects, the registry and the mixer. What does not answer as
        // a registry is therefore logged as the mixer.
        FUnknownPtr<IPortRegistry2> r(changed);
        event(std::string(r ? "registry " : "mixer ") + std::to_string(message));
    }

    // IPortRegistryNotification
    void onPortChange(IPort* port, int32 change) override
    {
        event("port " + to8(port->getName()) + " " + std::to_string(change));
    }

    // IPlugController
    ResultCode getParameter(const char8* name, IParameter** out) override
    {
        // Looks the name up among the values made in makeValues. The pointer goes out without a
        // further reference, so the service stays its owner. "gain" is not found here, as it
        // belongs to the sub-controller.
        for (IValue* v : values) {
            if (std::strcmp(v->getName(), name) == 0) {
                *out = v;
                return resultOk;
            }
        }
        return resultFalse;
    }
    ResultCode parameterChanged(IParameter* v, int32 tag) override
    {
        event("changed " + std::string(v->getName()) + " " + std::to_string(tag) + " " + std::to_string(v->getInt()));
        // Index 2 is "High", the third entry of the list set in makeValues, which is what the
        // alert asks about.
        if (std::strcmp(v->getName(), "mode") == 0 && v->getInt() == 2)
            askAlert();
        // Switching "enabled" on runs the dialog inside this notification. The service is the
        // dialog's controller too, so further changes can arrive here before runDialog returns.
        if (std::strcmp(v->getName(), "enabled") == 0 && v->getInt() == 1 && gui) {
            ResultCode r = gui->runDialog("TestDialog", this);
            event(std::string("dialog ") + (r == resultOk ? "confirmed" : "cancelled"));
        }
        return resultOk;
    }
    ResultCode testCondition(const char8* name) override
    {
        // Only "showExtra" holds; any other condition in the description counts as not met.
        return std::strcmp(name, "showExtra") == 0 ? resultOk : resultFalse;
    }
    ResultCode lookupSubController(const char8* name, IPlugController** out) override
    {
        // Gives out the controller made in makeValues for the sub-view "sub"; the service remains
        // its owner.
        if (std::strcmp(name, "sub") != 0 || !sub)
            return resultFalse;
        *out = sub;
        return resultOk;
    }
    void windowClosed(IWindow* w) override
    {
        // Releases the reference and clears the pointer, so the next openPanel creates a new
        // window instead of raising a closed one. Other windows are ignored.
        if (w == window) {
            event("window closed by user");
            window->release();
            window = nullptr;
        }
    }

    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        // IProjectNotification is listed next to IProjectNotification2 so that a host asking for
        // either gets an answer. The port and close notifications are not listed; the host gets
        // those as typed pointers when the service signs up.
        return queryPluginInterface<IPluginBase, IIdleHandler, IProjectNotification2, IProjectNotification,
                                    IProjectStorageNotification, IDependent, IPlugController, IPlugController2,
                                    IPlugController3>(this, _iid, obj);
    }
    QPX_PLAIN_REFCOUNT(refCount)

    // Opens the window of the device menu entry, or raises it.
    ResultCode openPanel()
    {
        // There is at most one window: while it exists, another call only brings it to the front.
        if (window) {
            window->toFront();
            return resultOk;
        }
        if (!gui || gui->createWindow("TestPanel", this, &window) != resultOk)
            return resultFalse;
        // Set before the window opens, so that no closing by the user can be missed.
        window->setCloseNotification(this);
        window->open();
        std::u16string title = u16("Test Panel");
        window->setTitle(c16(title));
        event("window opened");
        return resultOk;
    }

    bool refuseClose = false;

private:
    // Covers a service that was never terminated or was refused to the end. After a normal
    // terminate cleanUp finds everything null already.
    virtual ~TestService()
    {
        cleanUp();
        gService = nullptr;
    }

    // Makes a value, ties it to this service under the tag and stores it. values owns the
    // reference, and the returned pointer is only for setting the value up.
    IValue* add(const TUID iid, const char* name, int32 tag)
    {
        IValue* v = nullptr;
        void* obj = nullptr;
        if (classes->createHostObject(iid, &obj) != resultOk)
            return nullptr;
        v = static_cast<IValue*>(obj);
        v->setName(name);
        v->attach(this, tag);
        values.push_back(v);
        return v;
    }

    void makeValues()
    {
        // add uses classes without testing it, so the test is made here once for all calls.
        if (!classes)
            return;
        if (IValue* v = add(IHostFloatValue_iid, "volume", 1)) {
            v->setMinFloat(0);
            v->setMaxFloat(10);
            // The value is attached already, so the start value is set with false; otherwise it
            // would be logged as a change. The range comes first so that 5 is judged against 0 to
            // 10.
            v->setFloat(5, false);
            FUnknownPtr<IFloatValue> f(v);
            if (f)
                f->setPrecision(1);
        }
        if (IValue* v = add(IHostStringListValue_iid, "mode", 2)) {
            // The three strings have to stay in locals until setItems has returned, since the
            // array only points into them. A null ends it.
            std::u16string a = u16("Off"), b = u16("Low"), c = u16("High");
            const char16* items[] = {c16(a), c16(b), c16(c), nullptr};
            FUnknownPtr<IStringList> list(v);
            if (list)
                list->setItems(items);
        }
        add(IHostOnOffValue_iid, "enabled", 3);
        if (IValue* v = add(IHostStringValue_iid, "title", 4)) {
            std::u16string t = u16("Stage");
            v->setText(c16(t), false);
        }
        if (IValue* v = add(IMatrixValue_iid, "matrix", 5)) {
            FUnknownPtr<IMatrix> m(v);
            if (m) {
                auto* def = new TestMatrix;
                m->setDefinition(def);
                // Drops the reference from new; from here on the definition is the matrix's
                // concern.
                def->release();
                // Matches the two rows TestMatrix has texts and states for.
                m->setRowCount(2);
            }
        }
        if (IValue* v = add(IHostIntValue_iid, "level", 6)) {
            v->setMinInt(0);
            v->setMaxInt(127);
            v->setInt(64, false);
        }
        sub = new SubController;
        void* obj = nullptr;
        if (classes->createHostObject(IHostIntValue_iid, &obj) == resultOk) {
            // Not put into values: the sub-controller owns this one and releases it, so the
            // service must not.
            sub->gain = static_cast<IValue*>(obj);
            sub->gain->setName("gain");
            sub->gain->setMaxInt(10);
            // Attached to the sub-controller, so a change to 4 is logged as "sub changed 7 4" and
            // does not reach the service's own parameterChanged.
            sub->gain->attach(sub, 7);
        }
    }

    // Blocks until the question is answered and logs the button, so button 2 with the box set
    // gives "alert answered 2 checked". Used by the "mode" value as well as by a held load.
    void askAlert()
    {
        IAlert* alert = hostObject<IAlert>(classes);
        if (!alert)
            return;
        std::u16string text = u16("Switch to High?"), yes = u16("Yes"), no = u16("No");
        bool checked = false;
        int32 r = alert->askQuestion(c16(text), c16(yes), c16(no), nullptr, &checked);
        event("alert answered " + std::to_string(r) + (checked ? " checked" : ""));
        alert->release();
    }

    // Starts at 1 for whoever created the object, so the factory functions need no addRef.
    int32 refCount = 1;
    int32 refusals = 0;
    IHostClasses* classes = nullptr;
    IProjectInformation* projects = nullptr;
    IPortRegistry2* registry = nullptr;
    IUpdateHandler* updates = nullptr;
    IDevice* mixer = nullptr;
    IGuiDescription* gui = nullptr;
    IWindow* window = nullptr;
    SubController* sub = nullptr;
    std::vector<IValue*> values;
    DeviceEntry entry = nullptr;
};

// The class the host finds under "Device Detection". It needs nothing from the host, and detect
// only logs that it was called.
class TestDetector : public IPluginBase, public IDetector {
public:
    ResultCode initialize(FUnknown*) override { return resultOk; }
    ResultCode terminate() override { return resultOk; }
    ResultCode detect() override
    {
        event("detect");
        return resultOk;
    }
    ResultCode getDeviceTypeInfo(DeviceTypeInfo* info) override
    {
        // snprintf with the size of the field cuts an overlong text and still ends it with a zero.
        std::snprintf(info->category, sizeof info->category, "Remote Devices");
        std::snprintf(info->type, sizeof info->type, "Plug and Play");
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        return queryPluginInterface<IPluginBase, IDetector>(this, _iid, obj);
    }
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~TestDetector() = default;
    int32 refCount = 1;
};

// The class behind the device menu entry. Setup view, icon, suspend and resume are declined, and
// the panel is the one part with an effect.
class TestDevice : public IPluginBase, public IPlugDevice {
public:
    ResultCode initialize(FUnknown*) override { return resultOk; }
    ResultCode terminate() override { return resultOk; }
    const char8* getDeviceCategory() override { return "Hardware"; }
    ResultCode reset() override { return resultOk; }
    ResultCode loadDefaults(const char8*) override { return resultOk; }
    ResultCode storeDefaults(const char8*) override { return resultOk; }
    ResultCode createSetupView(FUnknown**) override { return resultFalse; }
    ResultCode getClassIcon(FUnknown**) override { return resultFalse; }
    ResultCode providesPanel() override { return resultOk; }
    // The window belongs to the service and not to this object, so it stays open when the device
    // object goes. Without a service there is no panel.
    ResultCode createPanel() override { return gService ? gService->openPanel() : resultFalse; }
    ResultCode suspend() override { return resultFalse; }
    ResultCode resume() override { return resultFalse; }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        return queryPluginInterface<IPluginBase, IPlugDevice>(this, _iid, obj);
    }
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~TestDevice() = default;
    int32 refCount = 1;
};

FUnknown* newService(void*)
{
    // Goes through IPluginBase to pick one FUnknown among the several bases, the same one
    // queryPluginInterface gives out.
    return static_cast<IPluginBase*>(new TestService);
}
FUnknown* newDetector(void*)
{
    return static_cast<IPluginBase*>(new TestDetector);
}
FUnknown* newDevice(void*)
{
    return static_cast<IPluginBase*>(new TestDevice);
}

} // namespace

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

IPluginFactory* GetPluginFactory()
{
    // There is one factory per module: the first call creates it and registers the classes, and
    // later calls only add a reference.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    PFactoryInfo info("Korvane Test", "", "", PFactoryInfo::kUnicode);
    gPluginFactory = new CPluginFactory(info);
    PClassInfo2 service(kServiceCid, 1, "Service", "Stavio Test Service", 0, "", "", "1.0.0", "");
    gPluginFactory->registerClass(&service, newService);
    PClassInfo detector(kDetectorCid, 1, "Device Detection", "");
    gPluginFactory->registerClass(&detector, newDetector);
    // checkSlots expects exactly this name for an entry with this id, so it has to be changed in
    // both places.
    PClassInfo device(kDeviceCid, 1, "Private", "Test Hardware Setup");
    gPluginFactory->registerClass(&device, newDevice);
    return gPluginFactory;
}

QPX_EXPORT const char* StavioTest_events()
{
    // Points into the log itself, so the text has to be copied before the next event or clear.
    return gEvents.c_str();
}

QPX_EXPORT void StavioTest_clearEvents()
{
    gEvents.clear();
}

QPX_EXPORT int StavioTest_idleCount()
{
    return gIdleCount;
}

QPX_EXPORT void StavioTest_refuseClose(bool refuse)
{
    // Does nothing when no service exists, and a new service starts by allowing the close again.
    if (gService)
        gService->refuseClose = refuse;
}

QPX_EXPORT int StavioTest_conformance(FUnknown* context, char* report, int size)
{
    std::string text;
    // Passes the module's own handle, as the checks load language.xml and test.srf from this
    // module.
    int failures = stavio_test::checkSlots(context, moduleHandle, text);
    // A report longer than size is cut and still terminated, while the returned count covers all
    // failures.
    std::snprintf(report, size_t(size), "%s", text.c_str());
    return failures;
}
