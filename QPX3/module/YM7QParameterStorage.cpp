/*
 * Keeps an effect's parameters in step with one channel of a device memory, or of a temporary
 * memory while no device is bound. SetMemAPI is the centre: it unregisters the observers from the
 * old memory, swaps, lets a derived storage copy values across, registers again and reads range,
 * default and value of the mapped parameters back into the base class and the plugin core. Writes
 * and text conversions go through the bound memory, the latter with local fallbacks. indexList
 * links effect indices to device ids and also decides which items are observed, so it has to be
 * set before observers are registered.
 */
#include "YM7QParameterStorage.h"

#include "framework/model/YPluginCore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void addRef(IUnknown* p)
{
    if (p)
        p->AddRef();
}

void release(IUnknown* p)
{
    if (p)
        p->Release();
}

// Equal only when both texts end together: "K" matches "k", while "kHz" against "k" stops with 'H'
// facing the closing zero and fails.
bool equalsIgnoreCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        // tolower is undefined for negative values other than EOF, and a plain char above 127 can
        // be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

}  // namespace

YM7QParameterStorage::YM7QParameterStorage()
    : mode(0), memAPI(nullptr), tempMemAPI(nullptr), pluginCore(nullptr), channel(0), available(false)
{
}

// Virtual calls made here reach this class's versions, not a derived class's. Observers are
// unregistered while memAPI and the lists are still intact; only then are the references given
// back.
YM7QParameterStorage::~YM7QParameterStorage()
{
    // Derived storages unregister in their destructors; this is the last net.
    UnregisterMemAPI();
    for (IMemObserver* o : memObservers)
        release(o);
    for (IMeterObserver* o : meterObservers)
        release(o);
    // memAPI and tempMemAPI each own a reference, even when both point at the same memory, so both
    // are released.
    release(tempMemAPI);
    release(memAPI);
}

int32_t YM7QParameterStorage::GetMode() const { return mode; }
void YM7QParameterStorage::SetMode(int32_t m) { mode = m; }
IZQMemAPI* YM7QParameterStorage::GetMemAPI() const { return memAPI; }
IZQMemAPI* YM7QParameterStorage::GetTempMemAPI() const { return tempMemAPI; }
uint16_t YM7QParameterStorage::GetCh() const { return channel; }
bool YM7QParameterStorage::GetAvailable() const { return available; }
void YM7QParameterStorage::SetAvailable(bool a) { available = a; }
void YM7QParameterStorage::CopyMemAPI(IZQMemAPI*, uint16_t, IZQMemAPI*, uint16_t, bool) {}
void YM7QParameterStorage::SaveMemAPIState() {}

// Binds the storage to a memory and channel. A null api, or the temporary memory itself, selects
// the temporary memory on channel 0 whatever ch says: SetMemAPI(nullptr, 3, false) ends on
// tempMemAPI, channel 0. If no temporary memory is set either, nothing is bound.
void YM7QParameterStorage::SetMemAPI(IZQMemAPI* api, uint16_t ch, bool flag)
{
    IZQMemAPI* target = api;
    uint16_t targetChannel = ch;
    if (!api || api == tempMemAPI) {
        target = tempMemAPI;
        targetChannel = 0;
    }
    // With the same memory and channel the registrations, references and waiting state stay
    // untouched.
    if (target == memAPI && targetChannel == channel)
        return;

    // Has to run while memAPI and channel still name the old memory, because unregistering uses
    // both.
    UnregisterMemAPI();
    IZQMemAPI* old = memAPI;
    const uint16_t oldChannel = channel;
    // The new memory gains its reference before anything can call back.
    addRef(target);
    memAPI = target;
    channel = targetChannel;
    // What was written to the temporary memory while no device was bound
    // goes to the device, which would otherwise undo it with its values.
    const bool carry = old && old == tempMemAPI && memAPI != tempMemAPI && waiting.exchange(false) &&
                       heldBack.exchange(false);
    // Mode 0 copies at every change, other modes only when held-back writes are carried over. On a
    // first binding old is null, so an override of CopyMemAPI has to accept null memories. The
    // copy comes before RegisterMemAPI, which reads the parameters from the new memory and so
    // picks up what was copied.
    if (mode == 0 || carry)
        CopyMemAPI(old, oldChannel, memAPI, channel, flag);
    SaveMemAPIState();
    RegisterMemAPI();
    // Released last, because the copy above may still read from it.
    release(old);
}

// Replaces the temporary memory. While another memory is bound, the new one is kept for later, and
// in mode 0 its values are copied to the bound memory. Otherwise the storage is unbound or on the
// old temporary memory, and SetMemAPI moves it to the new one.
void YM7QParameterStorage::SetTempMemAPI(IZQMemAPI* api)
{
    if (api == tempMemAPI)
        return;
    IZQMemAPI* old = tempMemAPI;
    addRef(api);
    if (memAPI && memAPI != old) {
        tempMemAPI = api;
        if (mode == 0)
            CopyMemAPI(api, 0, memAPI, channel, false);
        SaveMemAPIState();
    } else {
        // Set before the call so that SetMemAPI recognises api as the temporary memory. A null api
        // then leaves the storage unbound.
        tempMemAPI = api;
        SetMemAPI(api, 0, false);
    }
    release(old);
}

bool YM7QParameterStorage::CheckMemAPIState()
{
    // A non-zero mode answers true without looking for a memory.
    if (mode != 0)
        return true;
    if (!memAPI)
        return false;
    memAPI->IsOpenPort();
    return true;
}

// Takes a reference on o that the list holds from now on. Unregistering all observers and
// registering the extended list keeps the earlier ones from being registered a second time.
void YM7QParameterStorage::AddMemObserver(IMemObserver* o)
{
    if (!o)
        return;
    UnregisterAllMemObserver();
    o->AddRef();
    memObservers.push_back(o);
    RegisterAllMemObserver();
}

void YM7QParameterStorage::RemoveMemObserver(IMemObserver* o)
{
    if (!o)
        return;
    UnregisterAllMemObserver();
    const auto it = std::remove(memObservers.begin(), memObservers.end(), o);
    const bool found = it != memObservers.end();
    memObservers.erase(it, memObservers.end());
    // The list held a reference only if o was in it, so an unknown observer must not be released.
    // By now o is off both the memory and the list, so this call may destroy it.
    if (found)
        o->Release();
    RegisterAllMemObserver();
}

// Works as AddMemObserver does, but registers through the model service of the memory.
void YM7QParameterStorage::AddMeterObserver(IMeterObserver* o)
{
    if (!o)
        return;
    UnregisterAllMeterObserver();
    o->AddRef();
    meterObservers.push_back(o);
    RegisterAllMeterObserver();
}

void YM7QParameterStorage::RemoveMeterObserver(IMeterObserver* o)
{
    if (!o)
        return;
    UnregisterAllMeterObserver();
    const auto it = std::remove(meterObservers.begin(), meterObservers.end(), o);
    const bool found = it != meterObservers.end();
    meterObservers.erase(it, meterObservers.end());
    if (found)
        o->Release();
    RegisterAllMeterObserver();
}

// Without a bound memory the refresh does nothing; the core then gets its values when SetMemAPI
// binds one.
void YM7QParameterStorage::SetPluginCore(YPluginCore* core)
{
    pluginCore = core;
    if (core)
        UpdateAllM7QParameterInfo();
}

// Copies the entries up to the end mark, so the table need not outlive the call; a null list
// empties the map. Observers are registered and unregistered by walking this map, so it should
// change only while none are registered.
void YM7QParameterStorage::SetIndexInfoList(const QRP_M7QIndexInfo* list)
{
    indexList.clear();
    for (; list && list->index != kM7Q_NoEffectIndex; ++list)
        indexList.push_back(*list);
}

void YM7QParameterStorage::SetBitmapInfoList(const QRP_M7QBitmapInfo* list)
{
    bitmapList.clear();
    // The copied entry holds only the name's pointer, so the text has to live as long as the entry
    // is in use.
    for (; list && list->id != 0 && list->name; ++list)
        bitmapList.push_back(*list);
}

void YM7QParameterStorage::UpdateAllM7QParameterInfo()
{
    for (const QRP_M7QIndexInfo& e : indexList)
        UpdateM7QParameterInfo(e.id);
}

// Reads one item from the device, stores its range, resolution, default and value under its effect
// index and passes the value to the plugin core. Ids the memory cannot address, such as the
// bypass, and ids whose index lies outside the parameter list are skipped.
void YM7QParameterStorage::UpdateM7QParameterInfo(uint16_t id)
{
    if (!Addressable(id))
        return;
    const long index = M7QIndexToQRPIndex(id);
    if (index < 0 || index >= GetNumParameters())
        return;
    uint32_t value = 0, minimum = 0, maximum = 0, def = 0;
    bool flag = false;
    memAPI->GetPrm(id, channel, &value, 0);
    memAPI->GetPrmMinMax(id, &minimum, &maximum, &flag);
    memAPI->GetPrmDef(id, &def, &flag, channel);
    // Signed items hold negative numbers as their 32-bit patterns.
    const float fMin = flag ? float(int32_t(minimum)) : float(minimum);
    const float fMax = flag ? float(int32_t(maximum)) : float(maximum);
    const float fDef = flag ? float(int32_t(def)) : float(def);
    const float fValue = flag ? float(int32_t(value)) : float(value);
    SetYLibMinValue(index, fMin);
    SetYLibMaxValue(index, fMax);
    // Unsigned subtraction gives the right span for signed items too: -10 is 0xFFFFFFF6, and 10
    // minus that wraps to 20.
    const uint32_t span = maximum - minimum;
    // With a span of 20 a continuous parameter gets 1/20 = 0.05 and the other kinds 1/21, one
    // share per possible value. A zero span leaves the continuous resolution as it was, which
    // avoids a division by zero. The 1 is added as a double because a full 32-bit span would wrap
    // to 0.
    if (GetKind(index) == kQRP_ParameterKind_Continuous) {
        if (span != 0)
            SetResolution(index, float(1.0 / double(span)));
    } else {
        SetResolution(index, float(1.0 / (double(span) + 1.0)));
    }
    SetYLibDefaultValue(index, fDef);
    SetYLibValue(index, fValue);
    if (pluginCore)
        pluginCore->SetParameter(index, fValue);
}

// Registering before reading leaves no gap in which a change on the device would be neither heard
// nor read.
void YM7QParameterStorage::RegisterMemAPI()
{
    RegisterAllMemObserver();
    RegisterAllMeterObserver();
    UpdateAllM7QParameterInfo();
}

void YM7QParameterStorage::UnregisterMemAPI()
{
    UnregisterAllMeterObserver();
    UnregisterAllMemObserver();
}

void YM7QParameterStorage::RegisterAllMemObserver()
{
    for (IMemObserver* o : memObservers)
        RegisterMemObserver(memAPI, channel, o);
}

void YM7QParameterStorage::UnregisterAllMemObserver()
{
    for (IMemObserver* o : memObservers)
        UnregisterMemObserver(memAPI, channel, o);
}

void YM7QParameterStorage::SetWatchedItems(const std::vector<uint16_t>& ids)
{
    // Has to run under the old list, or items dropped from it would stay registered with the
    // memory.
    UnregisterAllMemObserver();
    watchedItems.clear();
    for (uint16_t id : ids) {
        // A parameter's id is heard already; each item once.
        const bool parameter = std::any_of(indexList.begin(), indexList.end(),
                                           [id](const QRP_M7QIndexInfo& e) { return e.id == id; });
        if (!parameter && std::find(watchedItems.begin(), watchedItems.end(), id) == watchedItems.end())
            watchedItems.push_back(id);
    }
    RegisterAllMemObserver();
}

void YM7QParameterStorage::RegisterMemObserver(IZQMemAPI* api, uint16_t ch, IMemObserver* o)
{
    callForObservedItems(api, ch, o, &IZQMemAPI::RegisterObserver);
}

void YM7QParameterStorage::UnregisterMemObserver(IZQMemAPI* api, uint16_t ch, IMemObserver* o)
{
    callForObservedItems(api, ch, o, &IZQMemAPI::UnregisterObserver);
}

// One walk serves both registering and unregistering, so the two address the same items as long as
// the lists do not change in between. Index entries at or above kM7Q_DeviceIdLimit are skipped;
// watched items are passed on unchecked.
void YM7QParameterStorage::callForObservedItems(IZQMemAPI* api, uint16_t ch, IMemObserver* o,
                                                HRESULT (IZQMemAPI::*call)(uint16_t, uint16_t, IMemObserver*)) const
{
    if (!api || !o)
        return;
    for (const QRP_M7QIndexInfo& e : indexList) {
        if (e.id < kM7Q_DeviceIdLimit)
            (api->*call)(e.id, ch, o);
    }
    for (uint16_t id : watchedItems)
        (api->*call)(id, ch, o);
}

IModelService* YM7QParameterStorage::QueryModelService() const
{
    if (!memAPI)
        return nullptr;
    void* p = nullptr;
    if (memAPI->QueryInterface(IID_IModelService.toCFUUIDBytes(), &p) != S_OK)
        return nullptr;
    return static_cast<IModelService*>(p);
}

void YM7QParameterStorage::RegisterAllMeterObserver()
{
    callForMeterObservers(&IModelService::RequestMeter);
}

void YM7QParameterStorage::UnregisterAllMeterObserver()
{
    callForMeterObservers(&IModelService::CancelMeter);
}

void YM7QParameterStorage::callForMeterObservers(HRESULT (IModelService::*call)(IMeterObserver*)) const
{
    if (meterObservers.empty())
        return;
    IModelService* service = QueryModelService();
    if (!service)
        return;
    for (IMeterObserver* o : meterObservers)
        (service->*call)(o);
    // QueryModelService handed over a reference, which goes back once the observers are done.
    service->Release();
}

void YM7QParameterStorage::StartMeter()
{
    IModelService* service = QueryModelService();
    if (!service)
        return;
    service->StartMeter();
    service->Release();
}

// The first matching entry wins. An unmapped id gives -2, which UpdateM7QParameterInfo rejects as
// negative.
long YM7QParameterStorage::M7QIndexToQRPIndex(uint16_t id) const
{
    for (const QRP_M7QIndexInfo& e : indexList) {
        if (e.id == id)
            return e.index;
    }
    return kM7Q_NoEffectIndex;
}

// An unmapped index gives 0xFFFF, which is above kM7Q_DeviceIdLimit, so Addressable turns it down
// without a separate check.
uint16_t YM7QParameterStorage::QRPIndexToM7QIndex(long index) const
{
    for (const QRP_M7QIndexInfo& e : indexList) {
        if (e.index == index)
            return e.id;
    }
    return kM7Q_NoDeviceId;
}

const char* YM7QParameterStorage::QRPResourceIDToM7QPixmapName(long id) const
{
    for (const QRP_M7QBitmapInfo& e : bitmapList) {
        if (e.id == id)
            return e.name;
    }
    return nullptr;
}

double YM7QParameterStorage::MemApiValueToRealValue(long index)
{
    return MemApiValueToRealValue(index, long(std::trunc(double(GetYLibValue(index)))));
}

// Reads the number out of the device's own text for value. "2.5k" parses to 2.5 with "k" left over
// and gives 2500; "12" gives 12. A text with another rest, such as "3 dB", or with no leading
// number, such as "INF", gives value itself.
double YM7QParameterStorage::MemApiValueToRealValue(long index, long value)
{
    const double raw = double(value);
    char text[256];
    double number = 0;
    const char* end = nullptr;
    if (!GetDeviceValueText(index, value, text, sizeof text) || !ParseDecimal(text, number, &end))
        return raw;
    if (*end == 0)
        return number;
    if (equalsIgnoreCase(end, "k"))
        return number * 1000.0;
    return raw;
}

bool YM7QParameterStorage::GetDeviceValueText(long index, long value, char* text, long size) const
{
    const uint16_t id = QRPIndexToM7QIndex(index);
    uint16_t* text16 = nullptr;
    if (!Addressable(id) || memAPI->GetStringFromValue(id, channel, uint32_t(value), &text16) != S_OK || !text16)
        return false;
    WideStrToAsciiStr(text16, text, size);
    // The string from GetStringFromValue belongs to the caller and goes back through free.
    std::free(text16);
    return true;
}

// Finds the extent of the number by hand and only then converts it. "-.5dB" gives -0.5 and stops
// at 'd'; "+." has no digit, so value stays untouched and rest points at the start.
bool YM7QParameterStorage::ParseDecimal(const char* text, double& value, const char** rest)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    bool any = p != digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        any = any || p != fraction;
    }
    if (!any) {
        *rest = text;
        return false;
    }
    // strtod sees only a copy of the accepted part. On the whole text it would also take exponents
    // and hexadecimal, whereas "1e3" has to give 1 with "e3" left over.
    value = std::strtod(std::string(text, size_t(p - text)).c_str(), nullptr);
    *rest = p;
    return true;
}

// Rebuilds the meter list from scratch; a null table leaves it empty. An entry without a
// conversion table keeps the procedures InitStorageParameter gave it.
void YM7QParameterStorage::CreateMeter(const QRP_ParameterDefine* defines, long count)
{
    meterParameterList.clear();
    for (long i = 0; defines && i < count; ++i) {
        const QRP_ParameterDefine& d = defines[i];
        QRP_Storage_Parameter p;
        InitStorageParameter(p);
        p.kind = d.kind;
        p.yLibMin = d.yLibMin;
        p.yLibMax = d.yLibMax;
        p.resolution = d.resolution;
        QRP_CopyText(p.name, kQRP_TextBufferSize - 1, d.name);
        QRP_CopyText(p.label, kQRP_TextBufferSize - 1, d.label);
        if (d.convProcTable) {
            p.textProc = d.convProcTable->textProc;
            p.normalizedToYLibProc = d.convProcTable->normalizedToYLibProc;
            p.yLibToNormalizedProc = d.convProcTable->yLibToNormalizedProc;
        }
        meterParameterList.push_back(p);
    }
}

const YParameterStorageBase::ParameterList& YM7QParameterStorage::ConstGetMeterParameterList() const
{
    return meterParameterList;
}

// An index outside the list, or a meter without a procedure, passes v through unchanged.
float YM7QParameterStorage::MeterNormalizedToYLib(long i, float v) const
{
    if (i < 0 || i >= long(meterParameterList.size()))
        return v;
    const QRP_Storage_Parameter& p = meterParameterList[size_t(i)];
    return p.normalizedToYLibProc ? p.normalizedToYLibProc(v, p.yLibMin, p.yLibMax) : v;
}

float YM7QParameterStorage::MeterYLibToNormalized(long i, float v) const
{
    if (i < 0 || i >= long(meterParameterList.size()))
        return v;
    const QRP_Storage_Parameter& p = meterParameterList[size_t(i)];
    return p.yLibToNormalizedProc ? p.yLibToNormalizedProc(v, p.yLibMin, p.yLibMax) : v;
}

void YM7QParameterStorage::MeterYLibToDisplay(long i, float v, char* text, long length) const
{
    if (!text || length < 1 || i < 0 || i >= long(meterParameterList.size()))
        return;
    const QRP_Storage_Parameter& p = meterParameterList[size_t(i)];
    if (!p.textProc)
        return;
    // textProc is told no buffer size, so it writes into a full-size buffer and the result is cut
    // to length afterwards.
    char scratch[kQRP_TextBufferSize] = {};
    p.textProc(v, scratch);
    scratch[kQRP_TextBufferSize - 1] = 0;
    QRP_CopyText(text, length, scratch);
}

void YM7QParameterStorage::MeterNormalizedToDisplay(long i, float v, char* text, long length) const
{
    MeterYLibToDisplay(i, MeterNormalizedToYLib(i, v), text, length);
}

uint16_t YM7QParameterStorage::MeterQRPIndexToM7QIndex(long) const
{
    return kM7Q_NoDeviceId;
}

void YM7QParameterStorage::SendPrmToMemAPI(uint16_t id, uint32_t value)
{
    if (!Addressable(id))
        return;
    NoteWrite();
    memAPI->SetPrm(id, channel, value, 0, 0, true);
}

// Marks a write only while the temporary memory is the bound one, since a write to the device
// itself needs no carrying over. SetMemAPI consumes the mark.
void YM7QParameterStorage::NoteWrite()
{
    if (waiting && memAPI && memAPI == tempMemAPI)
        heldBack = true;
}

void YM7QParameterStorage::SetPrmToMemAPI(uint16_t id, uint32_t value)
{
    if (!Addressable(id))
        return;
    // Noted before the comparison: setting a value the temporary memory already holds still counts
    // as a write to carry to the device.
    NoteWrite();
    uint32_t current = 0;
    // If the read fails, the value is written anyway.
    if (memAPI->GetPrm(id, channel, &current, 0) == S_OK && current == value)
        return;
    memAPI->SetPrm(id, channel, value, 0, 0, true);
}

// A failed read and a stored 0 look the same to the caller.
uint32_t YM7QParameterStorage::GetPrmFromMemAPI(uint16_t id)
{
    uint32_t value = 0;
    if (!Addressable(id) || memAPI->GetPrm(id, channel, &value, 0) != S_OK)
        return 0;
    return value;
}

uint32_t YM7QParameterStorage::GetPrmDefFromMemAPI(uint16_t id)
{
    uint32_t value = 0;
    bool flag = false;
    if (!Addressable(id) || memAPI->GetPrmDef(id, &value, &flag, channel) != S_OK)
        return 0;
    return value;
}

// The pointer leads into indexList and must not be kept across a call of SetIndexInfoList.
const QRP_M7QIndexInfo* YM7QParameterStorage::indexInfoList() const
{
    return indexList.empty() ? nullptr : indexList.data();
}

void YM7QParameterStorage::WideStrToAsciiStr(const uint16_t* text, char* out, long size) const
{
    if (!out || size < 1)
        return;
    out[0] = 0;
    if (!text)
        return;
    // The infinity sign has to be the whole text; with anything after it, it becomes '?' like
    // other non-ASCII characters.
    if (text[0] == 0x221E && text[1] == 0) {
        std::snprintf(out, size_t(size), "%s", "INF");
        return;
    }
    long n = 0;
    for (; n < size - 1 && text[n]; ++n)
        out[n] = text[n] < 0x80 ? char(text[n]) : '?';
    out[n] = 0;
}

// Asks the device to word the value with its fraction cut off, so 3.9 is shown as 3. length leaves
// out the closing zero, so text needs room for length + 1 bytes.
void YM7QParameterStorage::YLibToDisplay(long index, float value, char* text, long length) const
{
    if (!memAPI) {
        YParameterStorageBase::YLibToDisplay(index, value, text, length);
        return;
    }
    if (!text || length < 1)
        return;
    const long n = long(std::trunc(double(value)));
    if (GetDeviceValueText(index, n, text, length + 1))
        return;
    char scratch[32];
    // Reached when the device has no text for the value, and for the bypass, whose id is not
    // addressable.
    if (QRPIndexToM7QIndex(index) == kM7Q_BypassDeviceId)
        std::snprintf(scratch, sizeof scratch, "%s", n != 0 ? "On" : "Off");
    else
        std::snprintf(scratch, sizeof scratch, "%ld", n);
    QRP_CopyText(text, length, scratch);
}

bool YM7QParameterStorage::DisplayToYLib(long index, const char* text, float& value) const
{
    const uint16_t id = QRPIndexToM7QIndex(index);
    if (memAPI && text && id < kM7Q_DeviceIdLimit) {
        uint16_t text16[256];
        long n = 0;
        // Takes up to 255 characters and leaves one place for the closing zero. The cast keeps
        // bytes above 127 from being sign-extended to 0xFFxx.
        for (; n < 255 && text[n]; ++n)
            text16[n] = static_cast<unsigned char>(text[n]);
        text16[n] = 0;
        uint32_t v = 0;
        if (memAPI->GetValueFromString(id, channel, text16, &v) == S_OK) {
            // A result of -6 arrives as 0xFFFFFFFA; without the signed cast it would become
            // 4294967290.
            value = float(int32_t(v));
            return true;
        }
    }
    return YParameterStorageBase::DisplayToYLib(index, text, value);
}

float SaneNormalized(const YParameterStorageBase& storage, long index, float value)
{
    // Tested before the clamp, which would turn NaN into 0 and positive infinity into 1 instead of
    // the default. An index out of range, or a default that is not finite itself, gives 0.
    if (!std::isfinite(value)) {
        value = index >= 0 && index < storage.GetNumParameters() ? storage.GetNormalizedDefaultValue(index) : 0.f;
        if (!std::isfinite(value))
            value = 0.f;
    }
    return std::min(1.f, std::max(0.f, value));
}
