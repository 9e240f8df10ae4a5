// MemAPI: life cycle, the set path, observers and notification, port.
#include "MemAPIImpl.h"

#include "ComGuard.h"
#include "CsmdFile.h"
#include "FileItemList.h"
#include "PrmTable.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Runs parameter writes through one path: the value is stored clipped in the current memory, the
// change marks are collected, observers are told, and the device gets a command where the call
// asks for it. Create has to succeed first, as both memories and the model link are empty until
// then. While a device dump is on its way, sent writes are also kept in a list, and
// reapplySentWrites puts them over the dump when it lands. Two counters, dumps asked for and dumps
// landed, decide how long an entry stays. The list and counters belong to the interface lock,
// while a drop is only marked in an atomic flag.
static_assert(kMemPrmCount == SMD_ITEM_NUM, "interface and store agree on the item count");
// Callers' flags are passed to the store unconverted, so the bits have to match.
static_assert(uint16_t(kMemFlagClip) == uint16_t(SMD_FLAG_CLIP) &&
                  uint16_t(kMemFlagRelative) == uint16_t(SMD_FLAG_RELATIVE) &&
                  uint16_t(kMemFlagForce) == uint16_t(SMD_FLAG_FORCE),
              "interface write flags are the store's");
static_assert(kMemAllChannels == SMD_ALL_CH, "channel 65535 means every channel in both");
static_assert(SMD_MODE_ALL == 6, "the interface writes with mode 6");

MemAPI::MemAPI(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory, ModelLinkMaker makeLink)
    : ComponentObject<IZQMemAPI>(outer, factoryId, registerFactory, IID_IZQMemAPI), makeLink_(makeLink)
{
}

MemAPI::~MemAPI() = default;

void MemAPI::Destroy()
{
    ModelLink* link = nullptr;
    {
        // A device change in progress on the receive thread finishes first;
        // later ones find no model service.
        MyLocker g(&lock_);
        // From here on link() gives null, so a call that gets the lock later skips the device.
        link = link_.exchange(nullptr);
    }
    // The lock has been released by the block above. Holding it here could deadlock, because the
    // receive thread being joined may be waiting for it.
    delete link;
    delete this;
}

HRESULT MemAPI::NonDelegatingQueryInterface(REFIID iid, LPVOID* out)
{
    HRESULT r = ComponentObject<IZQMemAPI>::NonDelegatingQueryInterface(iid, out);
    // Success and any error other than E_NOINTERFACE are final; only an unknown id is passed on to
    // the model service.
    if (r != E_NOINTERFACE)
        return r;
    if (ModelLink* l = link())
        return l->QueryInterface(iid, out);
    return E_NOINTERFACE;
}

HRESULT MemAPI::Create()
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (current_)
            return S_OK;  // made already; a second call changes nothing
        // Both memories are built in locals, so a failure leaves the members null and Create can
        // be called again.
        std::unique_ptr<ParamMemory> current = ParamMemory::make();
        std::unique_ptr<ParamMemory> cache = ParamMemory::make();
        if (!current || !cache)
            return E_FAIL;
        current->copyTo(*cache);
        current_ = std::move(current);
        cache_ = std::move(cache);
        if (makeLink_) {
            // The memories are already in place when the maker receives this object. If it returns
            // null, both are dropped again, which brings back the state before Create.
            ModelLink* l = makeLink_(this);
            if (!l) {
                current_.reset();
                cache_.reset();
                return E_FAIL;
            }
            // Pairs with the acquire load in link(): a thread that sees the pointer also sees the
            // finished service behind it.
            link_.store(l, std::memory_order_release);
        }
        return S_OK;
    });
}

HRESULT MemAPI::GetPrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index)
{
    MyLocker g(&lock_);
    if (prmId >= kMemPrmCount || !value || !current_)
        return E_FAIL;
    return smd_Failed(current_->read(prmId, channel, index, value)) ? E_FAIL : S_OK;
}

// Reads the copy that Create and a successful SysDigitalMode write refresh, so an ordinary SetPrm
// does not show up here.
HRESULT MemAPI::GetCachePrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index)
{
    MyLocker g(&lock_);
    if (prmId >= kMemPrmCount || !value || !cache_)
        return E_FAIL;
    return smd_Failed(cache_->read(prmId, channel, index, value)) ? E_FAIL : S_OK;
}

void MemAPI::queueSetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t flags)
{
    ModelLink* l = link();
    if (!l)
        return;
    const IModelService::PRM_INFO record = makePrmInfo(prmId, channel, value, flags);
    l->SendCommand(IModelService::XJ_SET_PRM, &record, sizeof record);
}

HRESULT MemAPI::setPrmLocked(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags,
                             bool send)
{
    if (!current_ || prmId >= kMemPrmCount)
        return E_FAIL;
    // The device gets the caller's value, before clipping.
    if (send)
        queueSetPrm(prmId, channel, value, flags);
    // Clipping is added whatever the caller's flags are; the force and relative flags pass
    // through.
    const int32_t r = current_->write(flags | SMD_FLAG_CLIP, SMD_MODE_ALL, index, value, prmId, channel);
    // collectChanges has to stand first in the condition. With the operands swapped, a change to
    // an item outside the scene would skip it and its observers would not be told.
    if (collectChanges() && smd_IsScenePrm(prmId))
        dirty_ = true;
    if (smd_Failed(r))
        return E_FAIL;
    // Follows the write because noteSentWrite reads the value back from the memory.
    if (send)
        noteSentWrite(prmId, channel, index, flags);
    if (prmId == SysDigitalMode) {
        current_->copyTo(*cache_);
        // A mode change that came from the device needs the device reset.
        if (!send) {
            if (ModelLink* l = link())
                l->resetDev();
        }
    }
    return S_OK;
}

HRESULT MemAPI::SetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags, bool send)
{
    return comGuard([&] {
        MyLocker g(&lock_);
        return setPrmLocked(prmId, channel, value, index, flags, send);
    });
}

HRESULT MemAPI::SetPrms(const PRM* list, uint16_t count)
{
    if (!list)
        return E_POINTER;
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        std::vector<IModelService::PRM_INFO> written;
        // makePrmInfo is not given the element index, so it is kept here at the same position as
        // its record for noteSentWrite.
        std::vector<uint16_t> elements;
        written.reserve(count);
        elements.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            const PRM& p = list[i];
            // Passes false for send so that nothing goes out one by one. A refused record is
            // skipped and the call still returns S_OK.
            if (setPrmLocked(p.prmId, p.channel, p.value, p.index, p.flags, false) != S_OK)
                continue;
            written.push_back(makePrmInfo(p.prmId, p.channel, p.value, p.flags));
            elements.push_back(p.index);
        }
        // One batch of the records that were stored: the last one sent
        // closes it, so a refused last record cannot leave it held back.
        if (ModelLink* l = link()) {
            // The last argument says that more records follow: three stored records go out with
            // true, true, false.
            for (size_t i = 0; i < written.size(); ++i)
                l->SendCommand2(IModelService::XJ_SET_PRM, &written[i], sizeof written[i], i + 1 < written.size());
            // Notes are made after the whole list is stored. If it writes one item to 10 and then
            // to 20, both notes read 20 and the second replaces the first.
            for (size_t i = 0; i < written.size(); ++i)
                noteSentWrite(written[i].prmId, written[i].channel, elements[i], written[i].flags);
        }
        return S_OK;
    });
}

// Stores first and sends afterwards, the reverse of SetPrm with send, so a refused value does not
// reach the device. The interface lock stays held during the synchronous command.
HRESULT MemAPI::SetPrmSync(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (setPrmLocked(prmId, channel, value, index, flags, false) != S_OK)
            return E_FAIL;
        if (ModelLink* l = link()) {
            const IModelService::PRM_INFO record = makePrmInfo(prmId, channel, value, flags);
            l->SendCommandSync(IModelService::XJ_SET_PRM, &record, sizeof record);
            noteSentWrite(prmId, channel, index, flags);
        }
        return S_OK;
    });
}

HRESULT MemAPI::SetPrmAllCh(uint16_t prmId, uint32_t value, bool send)
{
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        if (prmId >= kMemPrmCount || !current_)
            return E_FAIL;
        // One record with channel 65535 covers the channels, instead of one record for each.
        if (send)
            queueSetPrm(prmId, kMemAllChannels, value, 0);
        const int32_t r = current_->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, value, prmId, kMemAllChannels);
        if (send && !smd_Failed(r))
            noteSentWrite(prmId, kMemAllChannels, 0, 0);
        const bool changed = collectChanges();
        if (smd_IsScenePrm(prmId))
            markDirtyIf(changed);
        return smd_Failed(r) ? E_FAIL : S_OK;
    });
}

HRESULT MemAPI::SetPrmAllBus(uint16_t prmId, uint16_t channel, uint32_t value, bool send)
{
    // prmId is the first of four consecutive ids: a call with 10 writes items 10, 11, 12 and 13.
    constexpr uint16_t kBuses = 4;
    return comGuard([&]() -> HRESULT {
        MyLocker g(&lock_);
        // All four ids must exist before anything is sent or written.
        if (!current_ || prmId > kMemPrmCount - kBuses)
            return E_FAIL;
        bool failed = false;
        for (uint16_t k = 0; k < kBuses; ++k) {
            if (send)
                queueSetPrm(prmId + k, channel, value, 0);
            // A refused bus does not stop the others; it only turns the final result into E_FAIL.
            if (smd_Failed(current_->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, value, prmId + k, channel)))
                failed = true;
            else if (send)
                noteSentWrite(prmId + k, channel, 0, 0);
        }
        const bool changed = collectChanges();
        // The first id decides for all four whether the change counts as an unsaved scene change.
        if (smd_IsScenePrm(prmId))
            markDirtyIf(changed);
        return failed ? E_FAIL : S_OK;
    });
}

HRESULT MemAPI::RegisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer)
{
    if (!observer)
        return E_POINTER;
    return comGuard([&] {
        MyLocker g(&lock_);
        observers_.add(prmId, channel, observer);
        return S_OK;
    });
}

HRESULT MemAPI::UnregisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer)
{
    MyLocker g(&lock_);
    return observers_.remove(prmId, channel, observer);
}

// 0 (S_OK) means dirty and 1 (S_FALSE) means clean. Both count as success codes, so callers must
// compare the value and not use SUCCEEDED.
HRESULT MemAPI::IsDirty() { return dirty_ ? 0 : 1; }

HRESULT MemAPI::ClearDirty()
{
    dirty_ = false;
    return S_OK;
}

HRESULT MemAPI::OpenPort()
{
    ModelLink* l = link();
    if (!l)
        return E_FAIL;
    const HRESULT r = l->OpenPort();
    // A failed open leaves the flag as it was.
    if (r >= 0)
        portOpen_ = true;
    return r;
}

void MemAPI::dumpRequested()
{
    MyLocker g(&lock_);
    // A pending drop mark is taken before counting. Left for later, it would wipe out the new
    // request as well.
    takeDroppedRequests();
    ++dumpsAsked_;
}

void MemAPI::dumpRequestFailed()
{
    MyLocker g(&lock_);
    takeDroppedRequests();
    if (dumpsAsked_ == dumpsLanded_)
        return;  // dropped meanwhile
    --dumpsAsked_;
    // Writes noted under the failed request now wait for the one before it. With two asked and
    // none landed, a write marked 2 becomes 1 and leaves the list when the first dump lands.
    for (SentWrite& w : sentWrites_)
        w.asked = std::min(w.asked, dumpsAsked_);
    const uint32_t landed = dumpsLanded_;
    // What no longer waits for a dump goes. With one asked and none landed, the failure lowers the
    // write's mark to 0, which is not above the landed count.
    sentWrites_.erase(std::remove_if(sentWrites_.begin(), sentWrites_.end(),
                                     [landed](const SentWrite& w) { return w.asked <= landed; }),
                      sentWrites_.end());
}

// Called from the driver's threads too: only a mark, taken under the
// interface lock by the next request, write or dump.
void MemAPI::dumpRequestsDropped() { dumpsDropped_ = true; }

void MemAPI::takeDroppedRequests()
{
    // Reading and clearing are one atomic step, so a mark set by another thread at this moment is
    // either taken now or kept for the next call.
    if (!dumpsDropped_.exchange(false))
        return;
    dumpsAsked_ = 0;
    dumpsLanded_ = 0;
    sentWrites_.clear();
}

void MemAPI::noteSentWrite(uint16_t prmId, uint16_t channel, uint16_t element, uint16_t flags)
{
    takeDroppedRequests();
    // Equal counters mean that no dump is on its way, so nothing can overwrite this write.
    if (dumpsAsked_ == dumpsLanded_)
        return;
    // The stored value, so a relative or clipped write is kept as its result.
    uint32_t value = 0;
    // An all-channel write has no single channel to read, so channel 0 supplies the value for it.
    if (smd_Failed(current_->read(prmId, channel == kMemAllChannels ? 0 : channel, element, &value)))
        return;
    // An older write of the item goes, unless a strip's assignment or
    // removal since then may have moved or reset it.
    auto since = std::find_if(sentWrites_.rbegin(), sentWrites_.rend(),
                              [](const SentWrite& w) { return w.kind != SentWrite::kPrm; })
                     .base();
    // since points just behind the last entry that is not a plain write. In the list A, assign, A,
    // B a new write of A removes only the second A.
    sentWrites_.erase(std::remove_if(since, sentWrites_.end(),
                                     [&](const SentWrite& w) {
                                         // Channel 65535 matches only itself, so a one-channel
                                         // write leaves an earlier all-channel entry in place and
                                         // both are replayed in order.
                                         return w.prmId == prmId && w.channel == channel && w.element == element;
                                     }),
                      sentWrites_.end());
    // Only the force flag is kept. The value is already the result, so replaying it with the
    // relative flag would apply the change twice.
    sentWrites_.push_back(SentWrite{SentWrite::kPrm, prmId, channel, element, uint16_t(flags & SMD_FLAG_FORCE),
                                    value, dumpsAsked_, false});
}

void MemAPI::noteSentFxPatch(SentWrite::Kind kind, SMD_FX_TYPE_CATEGORY type, uint16_t channel, bool post)
{
    takeDroppedRequests();
    if (dumpsAsked_ == dumpsLanded_)
        return;
    // The strip type travels in the value field. Nothing older is removed, because assigning and
    // removing depend on their order.
    sentWrites_.push_back(SentWrite{kind, 0, channel, 0, 0, uint32_t(type), dumpsAsked_, post});
}

void MemAPI::noteSentImage(const uint8_t* data, uint32_t size, const char* dataName)
{
    takeDroppedRequests();
    if (dumpsAsked_ == dumpsLanded_)
        return;
    // The bytes are copied, as the caller may free them at once, but the name is kept as a bare
    // pointer and has to outlive the entry. The callers pass the kDataName constants.
    sentWrites_.push_back(
        SentWrite{SentWrite::kImage, 0, 0, 0, 0, 0, dumpsAsked_, false, {data, data + size}, dataName});
}

void MemAPI::reapplySentWrites()
{
    takeDroppedRequests();
    if (dumpsAsked_ == dumpsLanded_)
        return;  // a dump nobody asked for is the device's state
    const uint32_t landed = ++dumpsLanded_;
    // In the order they were made, so an all-channel write and a later
    // one-channel write end as they did.
    for (const SentWrite& w : sentWrites_) {
        const auto type = static_cast<SMD_FX_TYPE_CATEGORY>(w.value);
        switch (w.kind) {
        case SentWrite::kPrm:
            current_->write(uint16_t(w.flags | SMD_FLAG_CLIP), SMD_MODE_ALL, w.element, w.value, w.prmId,
                            w.channel);
            break;
        case SentWrite::kFxAssign:
            // Goes straight to the store, so nothing is sent: the device has had this command
            // already.
            current_->store().SetFxPatch(type, w.channel, w.post ? SMD_FX_INSERT_POST : SMD_FX_INSERT_PRE,
                                         SMD_MODE_ALL, 0);
            break;
        case SentWrite::kFxReset:
            current_->store().ResetFxPatch(type, w.channel, SMD_MODE_ALL, 0);
            break;
        case SentWrite::kImage: {
            CsmdFile file(current_->core());
            file.RecallFileData(w.image.data(), uint32_t(w.image.size()), w.dataName, SMD_MODE_ALL, SMD_ALL_CH, 0);
            break;
        }
        }
    }
    sentWrites_.erase(std::remove_if(sentWrites_.begin(), sentWrites_.end(),
                                     [landed](const SentWrite& w) { return w.asked <= landed; }),
                      sentWrites_.end());
    if (dumpsAsked_ == dumpsLanded_)
        dumpsAsked_ = dumpsLanded_ = 0;
}

HRESULT MemAPI::ClosePort()
{
    ModelLink* l = link();
    if (!l)
        return E_FAIL;
    const HRESULT r = l->ClosePort();
    portOpen_ = false;
    return r;
}

HRESULT MemAPI::IsOpenPort() { return portOpen_ ? 0 : 1; }

bool MemAPI::collectChanges()
{
    CsmdApi& store = current_->store();
    uint32_t blocks = 0;
    // The changed blocks come first, so that a call with nothing changed ends without walking the
    // item table.
    store.GetDetailFlg(SMD_TASK_IF, &blocks);
    if (!blocks)
        return false;
    bool any = false;
    for (uint16_t id = 0; id < SMD_ITEM_NUM; ++id) {
        // An item is looked at only if it shares a block bit with the changes: with blocks 0x4, an
        // item of block 0x2 is passed over.
        if (!(smd_GetItem(id)->block & blocks))
            continue;
        uint16_t channels = 0;
        store.GetChNum(id, &channels);
        for (uint16_t ch = 0; ch < channels; ++ch) {
            if (store.GetDirtyFlg(SMD_TASK_IF, ch, id) != 1)
                continue;
            // Counts as a change even if nobody observes the item, since the callers' dirty flag
            // rests on it.
            any = true;
            notifyPrm(id, ch);
            // The reverb-time text depends on the room size.
            if (id == FxRevRoomSize)
                notifyPrm(FxRevTime, ch);
        }
    }
    return any;
}

void MemAPI::notifyPrm(uint16_t prmId, uint16_t channel)
{
    // Leaves before any text is made when nobody is listening.
    if (!observers_.observed(prmId, channel))
        return;
    uint32_t value = 0;
    uint16_t* text = nullptr;
    if (prmId == MorphSystemName) {
        // The whole name, up to its first zero, with value 0.
        char name[SMD_MORPH_NAME_LEN + 1] = {};
        // The buffer is zeroed and one longer than the name, so a name of full length still ends
        // in a zero.
        for (uint16_t e = 0; e < SMD_MORPH_NAME_LEN; ++e) {
            uint32_t c = 0;
            if (smd_Failed(current_->read(MorphSystemName, channel, e, &c)) || (c & 0xFF) == 0)
                break;
            name[e] = static_cast<char>(c & 0xFF);
        }
        text = XJ::prmTable::createOLEString(name);
    } else {
        if (smd_Failed(current_->read(prmId, channel, 0, &value)))
            value = 0;
        // Observers must accept a null text: it means that none could be made for this value.
        if (valueText(prmId, value, &text) != S_OK)
            text = nullptr;
    }
    // Observers copy the text if they keep it.
    const std::unique_ptr<uint16_t, void (*)(void*)> owned(text, &std::free);
    observers_.update(prmId, channel, value, text);
}
