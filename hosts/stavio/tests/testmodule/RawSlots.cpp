/*
 * Walks through the host's interfaces: takes one object after another from the context, calls its
 * slots by number and compares the answers with fixed values. checkSlots does the walking, make
 * and query supply the objects, Checker judges each answer, and rel gives the references back.
 * Order matters, because what one slot writes another reads back, and a single Controller counts
 * the notifications of several groups. Where an object is missing, the test in front of the call
 * fails the check, so the run goes on instead of calling through null.
 */
#include "RawSlots.h"

#include "stavio/StavioInterfaces.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace Ostrel;

namespace stavio_test {

namespace {

// Counts the failed checks and adds one line for each to the caller's report. A check that holds
// leaves no trace, so an empty addition means that everything passed.
struct Checker {
    int failures = 0;
    std::string& report;
    void expect(bool ok, const std::string& what)
    {
        if (!ok) {
            ++failures;
            report += "FAILED: " + what + "\n";
        }
    }
};

// Widens byte by byte. The step through unsigned char keeps a byte above 127 from being
// sign-extended into a wrong 16-bit unit. The caller has to keep the vector in a local for as long
// as the host may read data().
std::vector<char16> w(const char* s)
{
    std::vector<char16> out;
    while (*s)
        out.push_back(char16(static_cast<unsigned char>(*s++)));
    // The terminator makes data() usable as a string, and keeps the vector from being empty even
    // for "".
    out.push_back(0);
    return out;
}

// Narrows by dropping the high byte, which is enough for the ASCII texts compared here. Null gives
// an empty string, so a name the host does not supply fails its comparison instead of crashing.
std::string n(const char16* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(char(*s));
    return out;
}

// Host object by id through IHostClasses slot 3.
void* make(void* classes, const TUID iid)
{
    void* obj = nullptr;
    // The id is cast to a plain pointer because slot builds the function type from the argument
    // types exactly as they are passed.
    if (slot<ResultCode>(classes, 3, static_cast<const char*>(iid), &obj) != resultOk)
        return nullptr;
    return obj;
}

// Slot 2 is release, after queryInterface and addRef. Null is accepted, so callers can give back
// whatever make or query returned without testing it first.
void rel(void* obj)
{
    if (obj)
        slot<uint32>(obj, 2);
}

// A null object gives null, so a query can be chained to a make that failed; the check that
// follows then reports it. A non-null result carries a reference of its own and needs its own rel.
void* query(void* obj, const TUID iid)
{
    void* out = nullptr;
    if (!obj || slot<ResultCode>(obj, 0, static_cast<const char*>(iid), &out) != resultOk)
        return nullptr;
    return out;
}

// A minimal idle handler and notifications (slot tables of our own).
struct Idle : IIdleHandler {
    int calls = 0;
    void onIdle() override { ++calls; }
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    // Fixed counts, since the object lives on the stack of checkSlots and must not be deleted when
    // the host releases it.
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
};

// Only registered and taken off again within one check, so the callback has nothing to do.
struct Ports : IPortRegistryNotification {
    void onPortChange(IPort*, int32) override {}
};

// Stands in as the controller of dialog, window, values and channel alike. It records how often a
// change was reported and with which tag, which is what the value checks compare.
struct Controller : IPlugController {
    int changes = 0;
    int32 lastTag = 0;
    // Offers no parameters of its own: a description that asks for one by name gets resultFalse.
    ResultCode getParameter(const char8*, IParameter**) override { return resultFalse; }
    ResultCode parameterChanged(IParameter*, int32 tag) override
    {
        ++changes;
        lastTag = tag;
        return resultOk;
    }
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
};

} // namespace

// Returns the number of failures and appends their descriptions to report. Without IHostClasses
// nothing else can be made, so that case ends at once with a count of 1.
int checkSlots(FUnknown* context, CFBundleRef module, std::string& report)
{
    Checker c{0, report};
    void* classes = query(context, IHostClasses_iid);
    c.expect(classes != nullptr, "context answers IHostClasses");
    if (!classes)
        return c.failures;

    // IHostApplicationW
    void* app = query(context, IHostApplicationW_iid);
    // The object is tested before the call, here and in the checks below, so a missing interface
    // counts as a failure and is never called.
    c.expect(app && n(slot<const char16*>(app, 3)) == "Stavio", "IHostApplicationW 3 name");
    c.expect(app && slot<const char16*>(app, 4) != nullptr, "IHostApplicationW 4 version");
    rel(app);

    // IPlatform, IPlatform2
    void* platform = make(classes, IPlatform2_iid);
    // Has to outlive its registration, which is why it is declared outside the checks and removed
    // again before the platform is released.
    Idle idle;
    c.expect(platform && slot<ResultCode>(platform, 4, static_cast<IIdleHandler*>(&idle)) == resultOk, "IPlatform 4 add idle handler");
    // A missing platform yields -1, which makes the time check fail as well.
    int64 t0 = platform ? slot<int64>(platform, 14) : -1;
    c.expect(t0 >= 0, "IPlatform 14 time");
    c.expect(platform && slot<ResultCode>(platform, 5, static_cast<IIdleHandler*>(&idle)) == resultOk, "IPlatform 5 remove idle handler");
    // The handler went out with the call before, so a second removal must report something other
    // than resultOk.
    c.expect(platform && slot<ResultCode>(platform, 5, static_cast<IIdleHandler*>(&idle)) != resultOk, "IPlatform 5 twice refused");
    c.expect(platform && slot<bool>(platform, 15), "IPlatform2 15 yes");
    rel(platform);

    // IDefaultPool, IDefaultPool3
    void* pool = make(classes, IDefaultPool_iid);
    c.expect(pool != nullptr, "IDefaultPool");
    if (pool) {
        int32 v = 0;
        // slot deduces the parameter types from its arguments and converts nothing, unlike a
        // declared method. int32(42) fixes the width of the value, and the 2.5 below has to stay a
        // double for the same reason.
        slot<ResultCode>(pool, 3, "Slots", "int", int32(42));
        // The call stands left of the && so that v is read only after the host has filled it.
        c.expect(slot<bool>(pool, 4, "Slots", "int", &v) && v == 42, "IDefaultPool 3/4 int");
        c.expect(!slot<bool>(pool, 4, "Slots", "missing", &v), "IDefaultPool 4 missing");
        double f = 0;
        slot<ResultCode>(pool, 5, "Slots", "float", 2.5);
        c.expect(slot<bool>(pool, 6, "Slots", "float", &f) && f == 2.5, "IDefaultPool 5/6 float");
        slot<ResultCode>(pool, 7, "Slots", "text", "Ostrel ZQ640");
        const char* t = slot<const char*>(pool, 8, "Slots", "text");
        c.expect(t && std::strcmp(t, "Ostrel ZQ640") == 0, "IDefaultPool 7/8 text");
        // A missing text has to come back as null, not as an empty string.
        c.expect(slot<const char*>(pool, 8, "Slots", "nothing") == nullptr, "IDefaultPool 8 missing");
        // A second reference to the same pool, given back on its own before pool is.
        void* pool3 = query(pool, IDefaultPool3_iid);
        auto wide = w("Mix 1");
        c.expect(pool3 && slot<ResultCode>(pool3, 13, "Slots", "wide", wide.data()) == resultOk, "IDefaultPool3 13");
        c.expect(pool3 && n(slot<const char16*>(pool3, 14, "Slots", "wide")) == "Mix 1", "IDefaultPool3 14");
        rel(pool3);
    }
    rel(pool);

    // ITranslator2
    void* tr = make(classes, ITranslator2_iid);
    auto file = w("language.xml");
    // Has to come before the translations: the lookup of "Cancel" below expects the German text
    // from this table.
    c.expect(tr && slot<ResultCode>(tr, 8, module, file.data(), "German") == resultOk, "ITranslator2 8 load table");
    auto cancel = w("Cancel");
    c.expect(tr && n(slot<const char16*>(tr, 7, cancel.data())) == "Abbrechen", "ITranslator2 7 translate");
    auto unknown = w("Unknown");
    // A text without an entry gives null, not the text that was asked for, so a caller can tell
    // that there is no translation.
    c.expect(tr && slot<const char16*>(tr, 7, unknown.data()) == nullptr, "ITranslator2 7 unknown gives null");
    auto escape = w("../language.xml");
    // Same table name with a parent folder in front. The load has to be refused even though the
    // plain name was accepted above.
    c.expect(tr && slot<ResultCode>(tr, 8, module, escape.data(), "German") != resultOk, "ITranslator2 8 refuses a path");
    rel(tr);

    // IAlert (the test queued button 2 with the check box set, then nothing)
    void* alert = make(classes, IAlert_iid);
    auto text = w("Select the driver?"), yes = w("Yes"), no = w("No"), ok = w("OK");
    bool checked = false;
    // The question must be asked before the message below, since it uses up the queued answer. The
    // third button is a null cast to const char16*, because a bare nullptr would give slot the
    // wrong parameter type.
    c.expect(alert && slot<int32>(alert, 4, yes.data() ? text.data() : nullptr, yes.data(), no.data(),
                                  static_cast<const char16*>(nullptr), &checked) == 2 && checked,
             "IAlert 4 question answered 2, checked");
    // With the queue empty by now, the message is expected to answer 1.
    c.expect(alert && slot<int32>(alert, 3, text.data(), ok.data(), int32(0), int32(0)) == 1, "IAlert 3 message");
    rel(alert);

    // IGuiDescription, IWindow
    void* gui = make(classes, IGuiDescription_iid);
    auto srf = w("test.srf");
    // Comes first because the dialog and the window below are asked for by name from this same
    // description object.
    c.expect(gui && slot<ResultCode>(gui, 4, module, srf.data()) == resultOk, "IGuiDescription 4 load");
    Controller ctl;
    c.expect(gui && slot<ResultCode>(gui, 7, "TestDialog", static_cast<IPlugController*>(&ctl)) == resultOk,
             "IGuiDescription 7 dialog confirmed");
    void* window = nullptr;
    // The window arrives through the out pointer, so both the result code and the pointer are
    // checked before the block below uses it.
    c.expect(gui && slot<ResultCode>(gui, 3, "TestPanel", static_cast<IPlugController*>(&ctl), &window) == resultOk && window,
             "IGuiDescription 3 create window");
    if (window) {
        // Slot 3 opens and slot 4 tells whether the window is open. Checking both shows that the
        // call had an effect and did not just return resultOk.
        c.expect(slot<ResultCode>(window, 3) == resultOk && slot<bool>(window, 4), "IWindow 3 open, 4 open");
        c.expect(slot<ResultCode>(window, 7) == resultOk && slot<bool>(window, 6), "IWindow 7 front, 6 front");
        auto title = w("Slot Window");
        slot<ResultCode>(window, 9, title.data());
        c.expect(n(slot<const char16*>(window, 8)) == "Slot Window", "IWindow 9/8 title");
        // Compares addresses: the window has to hand back the very controller it was created with.
        c.expect(slot<IPlugController*>(window, 11) == &ctl, "IWindow 11 controller");
        c.expect(slot<ResultCode>(window, 12, static_cast<ICloseWindowNotification*>(nullptr)) == resultOk, "IWindow 12");
        // Closing leaves the object alive, so slot 4 can still be asked and must now say no.
        c.expect(slot<ResultCode>(window, 5, true) == resultOk && !slot<bool>(window, 4), "IWindow 5 close");
        // After letting go the controller must read as null, while the reference held here still
        // keeps the window valid until rel.
        c.expect(slot<ResultCode>(window, 10) == resultOk && slot<IPlugController*>(window, 11) == nullptr, "IWindow 10 let go");
        rel(window);
    }
    rel(gui);

    // Values
    void* iv = make(classes, IHostIntValue_iid);
    c.expect(iv != nullptr, "host int value");
    if (iv) {
        // The range is -10 to 10 and is set before the value is attached, so that only the calls
        // after slot 9 can count as changes.
        slot<ResultCode>(iv, 20, int32(-10));
        slot<ResultCode>(iv, 21, int32(10));
        slot<ResultCode>(iv, 9, static_cast<IPlugController*>(&ctl), int32(77));
        // 25 lies above the maximum of 10, so slot 5 has to read 10. The true asks for a
        // notification, which brings ctl.changes to 1 and lastTag to 77.
        slot<ResultCode>(iv, 19, int32(25), true);
        c.expect(slot<int32>(iv, 5) == 10, "IValue 19 set clamps, 5 reads");
        // Expects the count of the whole run so far, so the dialog and the window above must not
        // have reported a change. A new check placed earlier that notifies ctl would break this
        // number.
        c.expect(ctl.changes == 1 && ctl.lastTag == 77, "IValue 9 attach: change reaches the controller with the tag");
        // Sets 3 silently; the text check further down relies on this value.
        slot<ResultCode>(iv, 19, int32(3), false);
        c.expect(ctl.changes == 1, "IValue 19 without notify stays quiet");
        c.expect(slot<int32>(iv, 11) == 77 && slot<int32>(iv, 10) == 0, "IValue 11 tag, 10 kind");
        slot<ResultCode>(iv, 13, false);
        c.expect(!slot<bool>(iv, 12), "IValue 13 set active");
        int32 len = 0;
        // Asks for the length first with a null buffer, then fetches the text. The buffer holds at
        // least one zeroed unit, so a length of 0 still leaves a valid empty string for the
        // comparison.
        slot<ResultCode>(iv, 17, static_cast<char16*>(nullptr), &len);
        std::vector<char16> buf(size_t(len > 0 ? len : 1));
        slot<ResultCode>(iv, 17, buf.data(), &len);
        c.expect(n(buf.data()) == "3", "IValue 17 text");
        // 1.0 is the top of the normalized scale, which maps to 10 in the range -10 to 10. It is
        // set without notifying.
        slot<ResultCode>(iv, 29, 1.0, false);
        c.expect(slot<int32>(iv, 5) == 10 && slot<double>(iv, 28) == 1.0, "IValue 29/28 normalized");
        void* iv2 = query(iv, IValue2_iid);
        c.expect(iv2 && slot<ResultCode>(iv2, 32, 4.0) == resultOk && slot<double>(iv2, 30) == 4.0, "IValue2 32 default");
        c.expect(iv2 && slot<ResultCode>(iv2, 35, int32(16), true) == resultOk && slot<bool>(iv2, 33, int32(16)), "IValue2 35 flag");
        rel(iv2);
        slot<ResultCode>(iv, 6, int32(-4));
        // The count goes from 1 to 2 only through this last set. The silent sets, the default and
        // the flag in between must not have notified.
        c.expect(slot<int32>(iv, 5) == -4 && ctl.changes == 2, "IValue 6 set with notify");
    }
    rel(iv);
    void* fv = make(classes, IHostFloatValue_iid);
    if (fv) {
        slot<ResultCode>(fv, 26, 0.0);
        slot<ResultCode>(fv, 27, 100.0);
        slot<ResultCode>(fv, 23, 12.345, false);
        // The tolerance of 1e-9 demands double precision: 12.345 kept as a 32-bit float would be
        // off by about 3e-7 and fail.
        c.expect(std::fabs(slot<double>(fv, 22) - 12.345) < 1e-9 && slot<int32>(fv, 10) == 2, "IValue 23/22 float, kind 2");
        void* prec = query(fv, IFloatValue_iid);
        c.expect(prec && slot<ResultCode>(prec, 3, int32(1)) == resultOk && slot<int32>(prec, 4) == 1, "IFloatValue 3 precision");
        rel(prec);
    } else {
        c.expect(false, "host float value");
    }
    rel(fv);
    void* sv = make(classes, IHostStringListValue_iid);
    if (sv) {
        void* list = query(sv, IStringList_iid);
        auto a = w("Hall"), b = w("Room"), p = w("Plate");
        // The list ends with a null instead of carrying a count, so three names must give a count
        // of 3.
        const char16* items[] = {a.data(), b.data(), p.data(), nullptr};
        c.expect(list && slot<ResultCode>(list, 4, items) == resultOk && slot<int32>(list, 3) == 3, "IStringList 4 items");
        slot<ResultCode>(sv, 6, int32(2));
        int32 len = 16;
        char16 out[16];
        slot<ResultCode>(sv, 17, out, &len);
        // Index 2 is the third item, "Plate". The kind is 3 here, against 0 for the integer value
        // and 2 for the float.
        c.expect(slot<int32>(sv, 5) == 2 && n(out) == "Plate" && slot<int32>(sv, 10) == 3, "text list selection and text");
        auto t = w("Room");
        slot<ResultCode>(sv, 18, t.data(), false);
        // "Room" is the second item, so setting the text has to move the selection from 2 to 1.
        c.expect(slot<int32>(sv, 5) == 1, "IValue 18 set text selects the item");
        rel(list);
    } else {
        c.expect(false, "host text list value");
    }
    rel(sv);
    void* mv = make(classes, IMatrixValue_iid);
    // If mv could not be made, query passes the null on and the three matrix checks fail.
    void* matrix = query(mv, IMatrix_iid);
    c.expect(matrix && slot<ResultCode>(matrix, 4, int32(4)) == resultOk && slot<int32>(matrix, 5) == 4, "IMatrix 4/5 rows");
    c.expect(matrix && slot<ResultCode>(matrix, 6, int32(0), true) == resultOk && slot<bool>(matrix, 7, int32(0)), "IMatrix 6/7 select");
    // With 4 rows the valid indexes are 0 to 3, so row 9 must be refused.
    c.expect(matrix && slot<ResultCode>(matrix, 8, int32(9)) != resultOk, "IMatrix 8 row outside refused");
    rel(matrix);
    rel(mv);

    // IAttributes
    void* attrs = make(classes, IAttributes_iid);
    if (attrs) {
        FVariant in(int64(7));
        c.expect(slot<ResultCode>(attrs, 3, "K", static_cast<const FVariant*>(&in)) == resultOk, "IAttributes 3 set");
        FVariant out;
        c.expect(slot<ResultCode>(attrs, 6, "K", &out) == resultOk && out.getInt() == 7, "IAttributes 6 get");
        c.expect(slot<ResultCode>(attrs, 4, "Q", static_cast<const FVariant*>(&in)) == resultOk, "IAttributes 4 queue");
        FVariant q;
        c.expect(slot<ResultCode>(attrs, 7, "Q", &q) == resultOk && q.getInt() == 7, "IAttributes 7 unqueue");
        // One value was queued and the check before took it out, so a second take must fail.
        c.expect(slot<ResultCode>(attrs, 7, "Q", &q) != resultOk, "IAttributes 7 empty queue");
    } else {
        c.expect(false, "host attribute list");
    }
    rel(attrs);

    // Paths, files and the preset browser
    void* path = make(classes, IPath_iid);
    // Slot 4 sets the whole text, slot 3 returns it unchanged and slot 5 returns only the part
    // after the last slash.
    c.expect(path && slot<ResultCode>(path, 4, "Presets/Slots/One.qpxpreset") == resultOk &&
                 std::strcmp(slot<const char*>(path, 3), "Presets/Slots/One.qpxpreset") == 0 &&
                 std::strcmp(slot<const char*>(path, 5), "One.qpxpreset") == 0,
             "IPath 4/3/5 text");
    void* copy = nullptr;
    // The copy must be another object with the same text; returning the same pointer again would
    // fail.
    c.expect(path && slot<ResultCode>(path, 14, &copy) == resultOk && copy && copy != path &&
                 std::strcmp(slot<const char*>(copy, 3), "Presets/Slots/One.qpxpreset") == 0,
             "IPath 14 copy");
    rel(copy);
    void* files = make(classes, IFileSystem_iid);
    void* stream = nullptr;
    c.expect(files && path && slot<ResultCode>(files, 3, path, int32(2), &stream) == resultOk && stream,
             "IFileSystem 3 open for writing");
    if (stream) {
        char hello[] = "hello";
        // Writes the 5 letters without the terminator. The null says that the number of written
        // bytes is not wanted, and its cast gives slot the right parameter type.
        c.expect(slot<ResultCode>(stream, 4, static_cast<void*>(hello), int32(5), static_cast<int32*>(nullptr)) == resultOk,
                 "IBStream 4 write");
        c.expect(slot<ResultCode>(files, 5, stream) == resultOk, "IFileSystem 5 close a written file");
        rel(stream);
        // Cleared so that the next open is judged by the pointer it delivers and not by the old
        // one.
        stream = nullptr;
    }
    c.expect(files && path && slot<ResultCode>(files, 4, path, int32(1), &stream) == resultOk && stream,
             "IFileSystem 4 open for reading");
    if (stream) {
        // Zeroed and longer than the content: 8 bytes are asked for, 5 must arrive, and the rest
        // stays zero so that strcmp finds an end.
        char back[8] = {};
        int32 got = 0;
        slot<ResultCode>(stream, 3, static_cast<void*>(back), int32(8), &got);
        c.expect(got == 5 && std::strcmp(back, "hello") == 0, "IBStream 3 reads the file back");
        c.expect(slot<ResultCode>(files, 5, stream) == resultOk, "IFileSystem 5 close a read file");
        rel(stream);
        stream = nullptr;
    }
    void* outside = make(classes, IPath_iid);
    if (outside)
        slot<ResultCode>(outside, 4, "../outside.qpxpreset");
    // A refusal must also leave the out pointer null, which can be tested only because stream was
    // cleared after the last close.
    c.expect(files && outside && slot<ResultCode>(files, 3, outside, int32(2), &stream) != resultOk && !stream,
             "IFileSystem 3 refuses a path out of the data folder");
    rel(outside);
    rel(files);
    rel(path);
    void* media = make(classes, StMedia::IAttributes_iid);
    FVariant name("Strip");
    FVariant back;
    // One attribute was set on a fresh list, so the count must be 1 and the text must come back
    // under the same name.
    c.expect(media && slot<ResultCode>(media, 5, "PlugInName", static_cast<const FVariant*>(&name), int32(2)) == resultOk &&
                 slot<int32>(media, 3) == 1 && slot<ResultCode>(media, 4, "PlugInName", &back) == resultOk &&
                 std::strcmp(back.getString8(), "Strip") == 0,
             "StMedia::IAttributes 5/3/4");
    rel(media);
    void* presets = make(classes, StMedia::IMediaPresetCtrl_iid);
    auto location = w("Presets/Slots");
    void* view = nullptr;
    c.expect(presets && slot<ResultCode>(presets, 4, static_cast<void*>(nullptr)) == resultOk &&
                 slot<ResultCode>(presets, 5, static_cast<void*>(nullptr)) == resultOk &&
                 slot<ResultCode>(presets, 6, location.data()) == resultOk &&
                 slot<ResultCode>(presets, 7, "PX512HardwarePaneSlots") == resultOk,
             "IMediaPresetCtrl 4..7");
    c.expect(presets && slot<ResultCode>(presets, 3, "presets", static_cast<void*>(nullptr), &view) == resultOk && view,
             "IMediaPresetCtrl 3 presets view");
    rel(view);
    // Cleared again, as the refused request below must leave it null.
    view = nullptr;
    c.expect(presets && slot<ResultCode>(presets, 3, "other", static_cast<void*>(nullptr), &view) != resultOk && !view,
             "IMediaPresetCtrl 3 other views refused");
    rel(presets);

    // Projects
    void* info = make(classes, IProjectInformation_iid);
    // Treated as borrowed: project is not given back at the end, while p2, which comes from query,
    // is.
    void* project = info ? slot<void*>(info, 5) : nullptr;
    c.expect(project != nullptr, "IProjectInformation 5 current project");
    // Registered and removed at once: only their reference counting is used.
    void* listener = static_cast<FUnknown*>(&ctl);
    // The && runs the four calls in order: add, add again, remove, remove again. The second of
    // each pair must be refused, which shows that a listener is held at most once.
    c.expect(info && slot<ResultCode>(info, 6, listener) == resultOk && slot<ResultCode>(info, 6, listener) != resultOk &&
                 slot<ResultCode>(info, 7, listener) == resultOk && slot<ResultCode>(info, 7, listener) != resultOk,
             "IProjectInformation 6/7 add and remove a notification once");
    if (project) {
        c.expect(slot<int32>(project, 10) == 0, "IProject 10 zero for a new project");
        c.expect(slot<ResultCode>(project, 19, listener) == resultOk && slot<ResultCode>(project, 20, listener) == resultOk &&
                     slot<ResultCode>(project, 20, listener) != resultOk,
                 "IProject 19/20 storage notification");
        void* p2 = query(project, IProject2_iid);
        c.expect(p2 && slot<ResultCode>(p2, 22, true) == resultOk && slot<bool>(p2, 21), "IProject2 22/21 dirty");
        // Takes the changed mark off again, so the check does not leave the current project
        // looking unsaved.
        if (p2)
            slot<ResultCode>(p2, 22, false);
        rel(p2);
    }
    rel(info);

    // Audio devices
    void* audio = make(classes, IAudioDeviceManager_iid);
    c.expect(audio && slot<int32>(audio, 5) >= 2, "IAudioDeviceManager 5 count");
    auto zq = w("Ostrel ZQ640");
    c.expect(audio && slot<ResultCode>(audio, 3, zq.data(), int32(0)) == resultOk, "IAudioDeviceManager 3 select");
    c.expect(audio && n(slot<const char16*>(audio, 4)) == "Ostrel ZQ640", "IAudioDeviceManager 4 current");
    // Index 99 lies beyond the drivers and must give null, while index 0 must have a name.
    c.expect(audio && slot<const char16*>(audio, 6, int32(99)) == nullptr && slot<const char16*>(audio, 6, int32(0)), "IAudioDeviceManager 6 name");
    auto bad = w("No Such Driver");
    c.expect(audio && slot<ResultCode>(audio, 3, bad.data(), int32(0)) != resultOk, "IAudioDeviceManager 3 unknown refused");
    rel(audio);

    // Port registry and mixer
    void* reg = make(classes, IPortRegistry2_iid);
    c.expect(reg && slot<int32>(reg, 3) > 0, "IPortRegistry2 3 count");
    // Port 0 is kept for two later comparisons, by the find below and by the bus descriptor, both
    // of which expect this same pointer.
    void* port = reg ? slot<void*>(reg, 4, int32(0)) : nullptr;
    c.expect(port && n(slot<const char16*>(port, 3)) == "ZQ640 Analog In 1" && slot<bool>(port, 4) &&
                 std::strcmp(slot<const char*>(port, 5), "audio") == 0 && std::strcmp(slot<const char*>(port, 6), "system") == 0 &&
                 slot<bool>(port, 7),
             "IPort 3..7");
    auto pname = w("ZQ640 Analog In 1");
    c.expect(reg && slot<void*>(reg, 7, pname.data(), true) == port, "IPortRegistry2 7 find");
    Ports ports;
    c.expect(reg && slot<ResultCode>(reg, 5, static_cast<IPortRegistryNotification*>(&ports)) == resultOk &&
                 slot<ResultCode>(reg, 6, static_cast<IPortRegistryNotification*>(&ports)) == resultOk,
             "IPortRegistry2 5/6 listener");
    void* list = make(classes, IDeviceList2_iid);
    void* mixer = list ? slot<void*>(list, 5, "QPX Mixer") : nullptr;
    void* channels = mixer ? slot<void*>(mixer, 9, "Channels") : nullptr;
    c.expect(channels && std::strcmp(slot<const char*>(channels, 3), "Channels") == 0, "IDeviceList 5, IDevice 9/3");
    // The count is asked before channel 0 is taken. Each step of the chain from list to channel
    // passes a null on, so a missing device ends in failed checks.
    void* channel = channels && slot<int32>(channels, 6) > 0 ? slot<void*>(channels, 7, int32(0)) : nullptr;
    void* io = query(channel, IIOChannel_iid);
    void* bus = make(classes, IBusDescriptor_iid);
    c.expect(io && slot<bool>(io, 3) && bus && slot<ResultCode>(io, 4, bus) == resultOk && slot<int32>(bus, 3) == 2 &&
                 slot<void*>(bus, 4, int32(0)) == port,
             "IIOChannel 3/4 fills the bus descriptor (3/4)");
    void* sub = query(channel, ISubControllerHandler_iid);
    // Attach, read, detach, read: slot 5 must return ctl after slot 3, and null after slot 4.
    c.expect(sub && slot<ResultCode>(sub, 3, static_cast<IPlugController*>(&ctl)) == resultOk &&
                 slot<IPlugController*>(sub, 5) == &ctl && slot<ResultCode>(sub, 4) == resultOk &&
                 slot<IPlugController*>(sub, 5) == nullptr,
             "ISubControllerHandler 3/5/4");
    rel(sub);
    rel(bus);
    rel(io);

    // Device list entries and the component factory
    void* factory = make(classes, IComponentFactory_iid);
    // The same id as kDeviceCid in TestModule.cpp, so the two have to be changed together.
    FUID device(0x57A71002u, 0x11112222u, 0x33334444u, 0x55556666u);
    // Room for the 32 hex digits of a 16-byte id and the terminator.
    char hex[40];
    device.toString(hex);
    void* obj = factory ? slot<void*>(factory, 5, "UID", static_cast<const char*>(hex)) : nullptr;
    c.expect(obj != nullptr, "IComponentFactory 5 create by UID");
    // The object goes back to the factory through slot 6, so there is no rel for it here.
    c.expect(factory && slot<ResultCode>(factory, 6, obj) == resultOk, "IComponentFactory 6 take back");
    c.expect(factory && slot<void*>(factory, 5, "UID", "00000000000000000000000000000000") == nullptr, "IComponentFactory 5 unknown");
    rel(factory);
    // The count is compared with what it was before, not with a fixed number, because the test
    // service may already have added an entry for the same class.
    int32 before = list ? slot<int32>(list, 6) : -1;
    void* entry = list ? slot<void*>(list, 7, static_cast<const char*>(device), int32(0), int32(0)) : nullptr;
    c.expect(entry && slot<int32>(list, 6) == before + 1, "IDeviceList2 7 add entry");
    // The name is the one GetPluginFactory registers for this class id, so the host must have
    // looked it up there.
    c.expect(entry && std::strcmp(slot<const char*>(list, 8, entry), "Test Hardware Setup") == 0, "IDeviceList2 8 name");
    c.expect(entry && slot<ResultCode>(list, 9, entry) == resultOk && slot<int32>(list, 6) == before, "IDeviceList2 9 remove");
    rel(list);
    rel(reg);
    // Given back last, since every make above goes through it.
    rel(classes);
    return c.failures;
}

} // namespace stavio_test
