/*
 * Stores and loads presets: a header with the class ID and the offset of a list, then the chunks,
 * then the list that gives each chunk's ID, offset and size. When storing, beginChunk and endChunk
 * enclose the writing of a chunk and record it in entries; writeChunkList comes last. When
 * loading, readChunkList comes first and fills entries, where the restore methods find their chunk
 * and pass on a window over its bytes. The methods share one stream and its position, so those
 * that need a certain place seek there first.
 */
#include "sdk/base/streams/presetfile.h"

#include "sdk/base/streams/readonlybstream.h"

#include <cstring>

namespace Ostrel {
namespace Qpx {

namespace {

// Indexed by ChunkType, so the order must follow that enumeration.
const ChunkID commonChunks[numPresetChunks] = {
    {'Q', 'P', 'X', '3'}, {'C', 'o', 'm', 'p'}, {'C', 'o', 'n', 't'},
    {'P', 'r', 'o', 'g'}, {'I', 'n', 'f', 'o'}, {'L', 'i', 's', 't'},
};

constexpr int32 kCopyBlock = 8192;

// A component or controller that does not implement its state calls does not spoil a preset: if it
// wrote nothing, its chunk is stored with size 0.
bool accepted(ResultCode result)
{
    return result == resultOk || result == notImplemented;
}

// Releases the window it holds when it goes.
struct WindowRef {
    // Adds no reference, yet the destructor gives one back: the caller's reference passes to this
    // object.
    explicit WindowRef(IBStream* s) : stream(s) {}
    ~WindowRef()
    {
        if (stream)
            stream->release();
    }
    WindowRef(const WindowRef&) = delete;
    WindowRef& operator=(const WindowRef&) = delete;
    IBStream* stream;
};

} // namespace

const ChunkID& getChunkID(ChunkType type)
{
    // A type out of range is taken as the header, so the table is not read outside its bounds.
    if (type < headerChunk || type >= numPresetChunks)
        type = headerChunk;
    return commonChunks[type];
}

bool isEqualID(const ChunkID id1, const ChunkID id2)
{
    // The IDs are four characters without a closing zero, so string functions must not be used on
    // them.
    return std::memcmp(id1, id2, sizeof(ChunkID)) == 0;
}

PresetFile::PresetFile(IBStream* s) : stream(s)
{
    std::memset(static_cast<void*>(entries), 0, sizeof(entries));
    if (stream)
        stream->addRef();
}

PresetFile::~PresetFile()
{
    if (stream)
        stream->release();
}

const PresetFile::Entry* PresetFile::getEntry(ChunkType which) const
{
    // The first match wins; a second chunk of the same ID in a file is not reached.
    const ChunkID& id = getChunkID(which);
    for (int32 i = 0; i < entryCount; ++i)
        if (isEqualID(entries[i].id, id))
            return &entries[i];
    return nullptr;
}

const PresetFile::Entry* PresetFile::getLastEntry() const
{
    return entryCount > 0 ? &entries[entryCount - 1] : nullptr;
}

// Low-level helpers.

bool PresetFile::transfer(void* data, int32 size, bool writing)
{
    if (!stream)
        return false;
    int32 done = 0;
    if (writing)
        stream->write(data, size, &done);
    else
        stream->read(data, size, &done);
    // The count decides, not the result code. A stream that does not report its counts therefore
    // fails here.
    return done == size;
}

bool PresetFile::readID(ChunkID id)
{
    return transfer(id, sizeof(ChunkID), false);
}

bool PresetFile::writeID(const ChunkID id)
{
    return transfer(const_cast<char8*>(id), sizeof(ChunkID), true);
}

bool PresetFile::readEqualID(const ChunkID id)
{
    ChunkID temp;
    return readID(temp) && isEqualID(temp, id);
}

bool PresetFile::readSize(int64& size)
{
    // The bytes are moved as they lie in memory, so the number has the byte order of the machine
    // that wrote it.
    return transfer(&size, sizeof(int64), false);
}

bool PresetFile::writeSize(int64 size)
{
    return transfer(&size, sizeof(int64), true);
}

bool PresetFile::readInt32(int32& value)
{
    return transfer(&value, sizeof(int32), false);
}

bool PresetFile::writeInt32(int32 value)
{
    return transfer(&value, sizeof(int32), true);
}

bool PresetFile::seekTo(int64 pos)
{
    if (!stream)
        return false;
    // Starts at an impossible position, so a seek that fails without setting the result is not
    // taken for a success.
    int64 result = -1;
    stream->seek(pos, fromStart, &result);
    return result == pos;
}

// Writes nothing to the stream; it only notes where the chunk starts. The entry stays with the
// caller until endChunk adds it, so a chunk that fails midway never gets into the list.
bool PresetFile::beginChunk(Entry& entry, ChunkType which)
{
    if (!stream || entryCount >= kMaxEntries)
        return false;
    int64 pos = 0;
    stream->tell(&pos);
    std::memcpy(entry.id, getChunkID(which), sizeof(ChunkID));
    entry.offset = pos;
    entry.size = 0;
    return true;
}

bool PresetFile::endChunk(Entry& entry)
{
    if (!stream || entryCount >= kMaxEntries)
        return false;
    int64 pos = 0;
    stream->tell(&pos);
    // The size is the distance the stream has moved, so whoever wrote the chunk must leave the
    // position at the end of its data. A start at 200 and an end at 350 give 150.
    entry.size = pos - entry.offset;
    entries[entryCount++] = entry;
    return true;
}

// Header and chunk list.

bool PresetFile::writeHeader()
{
    if (!stream || !seekTo(0))
        return false;
    if (!writeID(getChunkID(headerChunk)) || !writeInt32(kFormatVersion))
        return false;
    char8 digits[kClassIDSize + 1];
    // Writes the class ID as it is now, so it must be set before the header is written.
    classID.toString(digits);
    int32 done = 0;
    if (!accepted(stream->write(digits, kClassIDSize, &done)) || done != kClassIDSize)
        return false;
    // The chunk list's offset, filled in by writeChunkList.
    return writeSize(0);
}

bool PresetFile::writeChunkList()
{
    if (!stream)
        return false;
    // The list goes where the stream stands, which must be behind the last chunk. If that is 500,
    // then 500 is written into the header and the stream returns to 500 for the list itself.
    int64 pos = 0;
    stream->tell(&pos);
    if (!(seekTo(kListOffsetPos) && writeSize(pos) && seekTo(pos)))
        return false;
    if (!writeID(getChunkID(chunkList)) || !writeInt32(entryCount))
        return false;
    for (int32 i = 0; i < entryCount; ++i) {
        const Entry& e = entries[i];
        if (!(writeID(e.id) && writeSize(e.offset) && writeSize(e.size)))
            return false;
    }
    return true;
}

bool PresetFile::readChunkList()
{
    entryCount = 0;
    // From here on damage is set before each group of checks to the reason that applies if one of
    // them fails, so every early return leaves the right one behind.
    damage = kNoPreset;
    if (!stream)
        return false;
    // The stream's length bounds every offset the file names.
    int64 length = -1;
    if (stream->seek(0, fromEnd, &length) != resultOk || length < 0)
        return false;
    if (!seekTo(0))
        return false;
    int32 version = 0;
    if (length < 4 || !readEqualID(getChunkID(headerChunk)))
        return false;
    damage = kCutInHeader;
    if (length < kHeaderSize || !readInt32(version))
        return false;
    // One longer than the digits and zeroed, so the text is terminated for fromString.
    char8 digits[kClassIDSize + 1] = {0};
    int32 done = 0;
    if (!accepted(stream->read(digits, kClassIDSize, &done)) || done != kClassIDSize)
        return false;
    int64 listOffset = 0;
    if (!readSize(listOffset))
        return false;
    // A list offset beyond the end is a file cut short, unless a whole list
    // still ends the file: then the header's offset is what is damaged.
    if (listOffset > length - 8) {
        // The 8 bytes are the list's ID and count: in a file of 300 bytes a list can start at 292
        // at the latest.
        damage = endsWithList(length) ? kListOffsetOutOfRange : kCutBeforeList;
        return false;
    }
    damage = kListOffsetOutOfRange;
    if (listOffset < kHeaderSize)
        return false;
    damage = kListUnreadable;
    if (!seekTo(listOffset))
        return false;
    classID.fromString(digits);

    int32 count = 0;
    if (!readEqualID(getChunkID(chunkList)) || !readInt32(count))
        return false;
    // Entries beyond the table's size are ignored. A count of zero or less skips the loop and ends
    // as an unreadable list.
    if (count > kMaxEntries)
        count = kMaxEntries;
    for (int32 i = 0; i < count; ++i) {
        Entry& e = entries[i];
        // A list that breaks off keeps the entries read so far: if the third of three is cut, the
        // first two remain usable and the call succeeds.
        if (!(readID(e.id) && readSize(e.offset) && readSize(e.size)))
            break;
        // A chunk must lie in the stream, between the header and the list.
        if (e.offset < kHeaderSize || e.size < 0 || e.offset > listOffset || e.size > listOffset - e.offset) {
            // One bad entry rejects the whole list. The size is compared with the room left before
            // the list, not added to the offset, because two huge numbers from the file could
            // overflow. With the list at 500, a chunk at 400 may take up to 100 bytes.
            entryCount = 0;
            damage = kListOutside;
            return false;
        }
        entryCount = i + 1;
    }
    if (entryCount == 0)
        return false;
    damage = kUndamaged;
    return true;
}

bool PresetFile::endsWithList(int64 length)
{
    // A list of n entries takes 8 + 20 n bytes.
    for (int32 n = 1; n <= kMaxEntries; ++n) {
        // Tries each possible length of list: in a file of 448 bytes, two entries would put the
        // list at 400. More entries only move it nearer the start, so the search ends once it
        // would touch the header.
        const int64 at = length - 8 - 20 * int64(n);
        if (at < kHeaderSize)
            return false;
        // The count must also fit the place, so chunk data that happens to contain the list's ID
        // is not enough.
        int32 count = 0;
        if (seekTo(at) && readEqualID(getChunkID(chunkList)) && readInt32(count) && count == n)
            return true;
    }
    return false;
}

PresetFile::Damage PresetFile::examine()
{
    if (!readChunkList())
        return damage;
    // Only the component state is required; a preset without a controller state or meta
    // information counts as undamaged.
    return contains(componentState) ? kUndamaged : kNoComponentState;
}

const char8* PresetFile::damageText(Damage d)
{
    switch (d) {
    case kUndamaged:
        return "";
    case kNoPreset:
        return "the file is no preset file";
    case kCutInHeader:
        return "the file is cut short (it ends inside its header)";
    case kCutBeforeList:
        return "the file is cut short (it ends before its list of contents)";
    case kListOffsetOutOfRange:
        return "the file is damaged (its header's offset of its list of contents is out of range)";
    case kListUnreadable:
        return "the file is damaged (its list of contents cannot be read)";
    case kListOutside:
        return "the file is damaged (its list of contents points outside the file)";
    case kNoComponentState:
        return "the file holds no effect settings";
    }
    return "the file is damaged";
}

// Component and controller state.

IBStream* PresetFile::chunkWindow(const Entry& entry, int64 skip) const
{
    // Keeps the window's size from going negative. For a chunk of 104 bytes, skipping 4 gives a
    // window of 100. The caller has to release the window.
    if (skip > entry.size)
        return nullptr;
    return new ReadOnlyBStream(stream, entry.offset + skip, entry.size - skip);
}

bool PresetFile::storeComponentState(IComponent* component)
{
    // A preset holds one chunk of each kind, so a second store is refused.
    if (!component || !stream || contains(componentState))
        return false;
    Entry e;
    // The order matters: the offset is noted, the component writes, and the entry is recorded only
    // if it succeeded.
    return beginChunk(e, componentState) && accepted(component->getState(stream)) && endChunk(e);
}

bool PresetFile::storeControllerState(IEditController* controller)
{
    if (!controller || !stream || contains(controllerState))
        return false;
    Entry e;
    return beginChunk(e, controllerState) && accepted(controller->getState(stream)) && endChunk(e);
}

bool PresetFile::restoreComponentState(IComponent* component)
{
    const Entry* e = getEntry(componentState);
    if (!component || !e)
        return false;
    WindowRef window(chunkWindow(*e));
    return window.stream && accepted(component->setState(window.stream));
}

bool PresetFile::restoreComponentState(IEditController* controller)
{
    const Entry* e = getEntry(componentState);
    if (!controller || !e)
        return false;
    // A new window, so the controller reads the component's state from its start, however far the
    // component itself has read.
    WindowRef window(chunkWindow(*e));
    return window.stream && accepted(controller->setComponentState(window.stream));
}

bool PresetFile::restoreControllerState(IEditController* controller)
{
    const Entry* e = getEntry(controllerState);
    if (!controller || !e)
        return false;
    WindowRef window(chunkWindow(*e));
    return window.stream && accepted(controller->setState(window.stream));
}

// For callers that read the state from the stream themselves; unlike a window, the stream does not
// stop at the chunk's end.
bool PresetFile::seekToComponentState()
{
    const Entry* e = getEntry(componentState);
    return e && seekTo(e->offset);
}

bool PresetFile::seekToControllerState()
{
    const Entry* e = getEntry(controllerState);
    return e && seekTo(e->offset);
}

// Other chunks.

bool PresetFile::writeChunk(const void* data, int32 size, ChunkType which)
{
    if (!stream || contains(which) || size < 0 || (!data && size > 0))
        return false;
    Entry e;
    if (!beginChunk(e, which))
        return false;
    int32 done = 0;
    if (!accepted(stream->write(const_cast<void*>(data), size, &done)))
        return false;
    return endChunk(e);
}

bool PresetFile::prepareMetaInfoUpdate()
{
    if (!stream)
        return false;
    int64 pos = kHeaderSize;
    if (const Entry* info = getEntry(metaInfo)) {
        // Only the last chunk can be written over.
        if (info != getLastEntry())
            return false;
        pos = info->offset;
        // Forgets the old entry, so writeChunk no longer finds one and the new text takes its
        // place.
        --entryCount;
    } else if (const Entry* last = getLastEntry()) {
        // In a file already complete the list usually follows here and is written over, so
        // writeChunkList must be called again afterwards.
        pos = last->offset + last->size;
    }
    return seekTo(pos);
}

bool PresetFile::writeMetaInfo(const char8* text, int32 size, bool forceWriting)
{
    if (contains(metaInfo) && !forceWriting)
        return false;
    if (!prepareMetaInfoUpdate())
        return false;
    // A size of -1 asks for the text to be measured; its closing zero is not stored.
    if (size == -1)
        size = text ? int32(std::strlen(text)) : 0;
    return writeChunk(text, size, metaInfo);
}

bool PresetFile::readMetaInfo(char8* buffer, int32& size)
{
    const Entry* e = getEntry(metaInfo);
    if (!e)
        return false;
    // Without a buffer only the size is reported, so a caller can ask first, make room and call
    // again. The text comes back without a closing zero.
    if (!buffer) {
        size = e->size > INT32_MAX ? INT32_MAX : int32(e->size);
        return size > 0;
    }
    if (!seekTo(e->offset))
        return false;
    // Never past the chunk, into the list that follows it.
    int32 wanted = size < 0 ? 0 : size;
    if (wanted > e->size)
        wanted = int32(e->size);
    int32 done = 0;
    ResultCode result = stream->read(buffer, wanted, &done);
    size = done;
    return accepted(result);
}

// Program data.

bool PresetFile::beginProgramChunk(Entry& entry, int32 id)
{
    if (!stream || contains(programData))
        return false;
    // This goes back to the start of the stream, so the program data must be the first chunk
    // stored, and callers need not write a header themselves.
    writeHeader();
    return beginChunk(entry, programData) && writeInt32(id);
}

bool PresetFile::storeProgramData(IBStream* source, ProgramListID listId)
{
    if (!source)
        return false;
    Entry e;
    if (!beginProgramChunk(e, listId))
        return false;
    char8 block[kCopyBlock];
    for (;;) {
        int32 got = 0;
        ResultCode result = source->read(block, kCopyBlock, &got);
        // Whatever arrived is written before the result is looked at, because a short last block
        // can come with resultFalse. A source of 10000 bytes gives 8192, then 1808, and then the
        // loop ends.
        if (got > 0) {
            int32 put = 0;
            if (stream->write(block, got, &put) != resultOk || put != got)
                return false;
        }
        if (result != resultOk || got <= 0)
            break;
    }
    return endChunk(e);
}

bool PresetFile::storeProgramData(IProgramListData* data, ProgramListID listId, int32 programIndex)
{
    if (!data)
        return false;
    Entry e;
    return beginProgramChunk(e, listId) && accepted(data->getProgramData(listId, programIndex, stream)) &&
           endChunk(e);
}

bool PresetFile::storeProgramData(IUnitData* data, UnitID unitId)
{
    if (!data)
        return false;
    Entry e;
    return beginProgramChunk(e, unitId) && accepted(data->getUnitData(unitId, stream)) && endChunk(e);
}

bool PresetFile::readProgramID(int32& id, const Entry*& entry)
{
    entry = getEntry(programData);
    // A chunk smaller than the ID is refused, or the bytes of whatever follows it would be taken
    // for one.
    return entry && entry->size >= int64(sizeof(int32)) && seekTo(entry->offset) && readInt32(id);
}

bool PresetFile::restoreProgramData(IProgramListData* data, ProgramListID* listId, int32 programIndex)
{
    const Entry* e = nullptr;
    int32 id = 0;
    // A null listId accepts any list; otherwise the stored ID must be the same.
    if (!data || !readProgramID(id, e) || (listId && *listId != id))
        return false;
    // Skips the ID, so the receiver sees only the data that getProgramData wrote.
    WindowRef window(chunkWindow(*e, sizeof(int32)));
    return window.stream && accepted(data->setProgramData(id, programIndex, window.stream));
}

bool PresetFile::restoreProgramData(IUnitData* data, UnitID* unitId)
{
    const Entry* e = nullptr;
    int32 id = 0;
    if (!data || !readProgramID(id, e) || (unitId && *unitId != id))
        return false;
    WindowRef window(chunkWindow(*e, sizeof(int32)));
    return window.stream && accepted(data->setUnitData(id, window.stream));
}

bool PresetFile::restoreProgramData(IUnitInfo* unitInfo, int32 listOrUnitId, int32 programIndex)
{
    const Entry* e = nullptr;
    int32 id = 0;
    // Here the ID is always compared; there is no way to accept just any.
    if (!unitInfo || !readProgramID(id, e) || id != listOrUnitId)
        return false;
    WindowRef window(chunkWindow(*e, sizeof(int32)));
    return window.stream && accepted(unitInfo->setUnitProgramData(listOrUnitId, programIndex, window.stream));
}

bool PresetFile::getUnitProgramListID(int32& id)
{
    const Entry* e = nullptr;
    int32 value = 0;
    if (!readProgramID(value, e))
        return false;
    // Set only on success, so the caller's value survives a failure.
    id = value;
    return true;
}

// Whole presets.

bool PresetFile::savePreset(IBStream* stream, const FUID& classID, IComponent* component,
                            IEditController* controller, const char8* metaInfo, int32 metaInfoSize)
{
    if (!stream)
        return false;
    PresetFile pf(stream);
    pf.setClassID(classID);
    if (!pf.writeHeader() || !pf.storeComponentState(component))
        return false;
    if (controller && !pf.storeControllerState(controller))
        return false;
    if (metaInfo && !pf.writeMetaInfo(metaInfo, metaInfoSize))
        return false;
    // Last, as only now are all chunks known and the header's offset can be filled in.
    return pf.writeChunkList();
}

bool PresetFile::loadPreset(IBStream* stream, const FUID& classID, IComponent* component,
                            IEditController* controller)
{
    if (!stream)
        return false;
    PresetFile pf(stream);
    // The class ID is known only after the list has been read, so the comparison must come second.
    // A preset of another class changes nothing.
    if (!pf.readChunkList() || pf.getClassID() != classID)
        return false;
    // The component comes first. If a later step fails, it keeps the state it was given here.
    if (!pf.restoreComponentState(component))
        return false;
    if (controller) {
        if (!pf.restoreComponentState(controller))
            return false;
        // A preset without a controller chunk still loads; one that is there must be accepted.
        if (pf.contains(controllerState) && !pf.restoreControllerState(controller))
            return false;
    }
    return true;
}

} // namespace Qpx
} // namespace Ostrel
