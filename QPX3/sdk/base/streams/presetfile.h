// The preset file: the class id of the processor it belongs to, the
// component state, optionally the controller state, meta information and
// program data, each a chunk listed in a chunk list at the end of the file.
//
// Layout (integers in the processor's native byte order, little-endian here):
//   header at 0 (48 bytes): "QPX3", int32 version 1, 32 hex digits of the
//     class id, int64 offset of the chunk list;
//   chunk data from 48, in the order written;
//   chunk list: "List", int32 entry count, then per entry id (4), int64
//     offset, int64 size.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/qpx/ieditcontroller.h"
#include "sdk/base/qpx/iunitinfo.h"
#include "sdk/base/streams/ibstream.h"

// The version text at the start of the framework's own component state.
#define QPX3_PRESET_VERSION "2620"

namespace Ostrel {
namespace Qpx {

enum ChunkType : int32 {
    headerChunk = 0,
    componentState = 1,
    controllerState = 2,
    programData = 3,
    metaInfo = 4,
    chunkList = 5,
    numPresetChunks = 6,
};

typedef char8 ChunkID[4];
// "QPX3", "Comp", "Cont", "Prog", "Info", "List".
const ChunkID& getChunkID(ChunkType type);
bool isEqualID(const ChunkID id1, const ChunkID id2);

class PresetFile {
public:
    enum : int32 {
        kFormatVersion = 1,
        kClassIDSize = 32,
        kHeaderSize = 48,
        kListOffsetPos = 40,
        kMaxEntries = 128,
    };

    struct Entry {
        ChunkID id;
        int64 offset;  // absolute position of the chunk's first byte
        int64 size;
    };

    // Holds one reference to the stream for its lifetime.
    explicit PresetFile(IBStream* stream);
    ~PresetFile();
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;

    IBStream* getStream() const { return stream; }
    const FUID& getClassID() const { return classID; }
    void setClassID(const FUID& id) { classID = id; }
    int32 getEntryCount() const { return entryCount; }
    const Entry& at(int32 index) const { return entries[index]; }
    const Entry* getEntry(ChunkType which) const;
    const Entry* getLastEntry() const;
    bool contains(ChunkType which) const { return getEntry(which) != nullptr; }

    // What keeps a file from being read as a preset.
    enum Damage : int32 {
        kUndamaged,
        kNoPreset,          // no preset file at all
        kCutInHeader,       // ends inside the header
        kCutBeforeList,     // ends before the chunk list the header names
        kListUnreadable,    // no chunk list where the header says
        kListOutside,       // the list names bytes outside the file
        kNoComponentState,  // a list without the component's state
        kListOffsetOutOfRange,  // the header's list offset lies in the header, or past a file a list ends
    };

    // Reads the header and the chunk list. Every listed chunk must lie inside
    // the stream: a damaged list is refused, never followed; getDamage()
    // then says what was wrong.
    bool readChunkList();
    Damage getDamage() const { return damage; }
    // readChunkList, and a component state must be listed.
    Damage examine();
    // The damage in words, for a person ("the file is cut short (...)").
    static const char8* damageText(Damage damage);
    bool writeHeader();
    bool writeChunkList();

    bool storeComponentState(IComponent* component);
    bool storeControllerState(IEditController* controller);
    bool restoreComponentState(IComponent* component);
    // Hands the component state to the controller's setComponentState.
    bool restoreComponentState(IEditController* controller);
    bool restoreControllerState(IEditController* controller);
    bool seekToComponentState();
    bool seekToControllerState();

    bool writeChunk(const void* data, int32 size, ChunkType which = componentState);
    // size -1: the text's length. An existing "Info" chunk is replaced only
    // with forceWriting, and only when it is the last chunk.
    bool writeMetaInfo(const char8* text, int32 size = -1, bool forceWriting = false);
    bool prepareMetaInfoUpdate();
    // A null buffer asks for the size (true when positive).
    bool readMetaInfo(char8* buffer, int32& size);

    bool storeProgramData(IBStream* source, ProgramListID listId);
    bool storeProgramData(IProgramListData* data, ProgramListID listId, int32 programIndex);
    bool storeProgramData(IUnitData* data, UnitID unitId);
    bool restoreProgramData(IProgramListData* data, ProgramListID* listId, int32 programIndex);
    bool restoreProgramData(IUnitData* data, UnitID* unitId);
    bool restoreProgramData(IUnitInfo* unitInfo, int32 listOrUnitId, int32 programIndex);
    bool getUnitProgramListID(int32& id);

    // The controller and the meta information may be null.
    static bool savePreset(IBStream* stream, const FUID& classID, IComponent* component,
                           IEditController* controller = nullptr, const char8* metaInfo = nullptr,
                           int32 metaInfoSize = -1);
    // False, with nothing restored, when the file belongs to another class.
    static bool loadPreset(IBStream* stream, const FUID& classID, IComponent* component,
                           IEditController* controller = nullptr);

    // Low-level helpers; each is true only when exactly the expected bytes moved.
    bool readID(ChunkID id);
    bool writeID(const ChunkID id);
    bool readEqualID(const ChunkID id);
    bool readSize(int64& size);
    bool writeSize(int64 size);
    bool readInt32(int32& value);
    bool writeInt32(int32 value);
    bool seekTo(int64 pos);
    // Whether a whole chunk list ends a stream of that length.
    bool endsWithList(int64 length);
    bool beginChunk(Entry& entry, ChunkType which);
    bool endChunk(Entry& entry);

private:
    // Moves exactly size bytes between data and the stream.
    bool transfer(void* data, int32 size, bool writing);
    // A window over a chunk from offset skip on; null when it cannot be made.
    IBStream* chunkWindow(const Entry& entry, int64 skip = 0) const;
    bool readProgramID(int32& id, const Entry*& entry);
    bool beginProgramChunk(Entry& entry, int32 id);

    IBStream* stream;
    FUID classID;
    Damage damage = kUndamaged;
    Entry entries[kMaxEntries];
    int32 entryCount = 0;
};

} // namespace Qpx
} // namespace Ostrel
