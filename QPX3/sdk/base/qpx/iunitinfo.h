// Units (named groups of parameters) and program data of a plug-in.
#pragma once

#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/streams/ibstream.h"

namespace Ostrel {
namespace Qpx {

// Both kinds of ID are plain int32, so the compiler does not tell them apart. A preset's program
// chunk stores either one in the same four bytes.
typedef int32 UnitID;
typedef int32 ProgramListID;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};

class IUnitInfo : public FUnknown {
public:
    virtual int32 getUnitCount() = 0;
    virtual ResultCode getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual ResultCode getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual ResultCode getProgramName(ProgramListID listId, int32 programIndex, char16* name) = 0;
    virtual ResultCode getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                                      char16* value) = 0;
    virtual ResultCode hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual ResultCode getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                           char16* name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual ResultCode selectUnit(UnitID unitId) = 0;
    virtual ResultCode getUnitByBus(int32 type, int32 dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
    // The first argument is a program list ID or a unit ID, as the caller means it. PresetFile
    // passes the ID it found in the chunk and a stream that begins behind that ID.
    virtual ResultCode setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

    QPX_INTERFACE_IID(IUnitInfo)
};

// Program data of a program list (implemented by a host or a plug-in).
class IProgramListData : public FUnknown {
public:
    virtual ResultCode programDataSupported(ProgramListID listId) = 0;
    // PresetFile has already written the list ID when it calls this, so the data must go to the
    // stream's current position.
    virtual ResultCode getProgramData(ProgramListID listId, int32 programIndex, IBStream* data) = 0;
    // The program index is not stored in a preset; whoever loads it chooses the program to be
    // replaced.
    virtual ResultCode setProgramData(ProgramListID listId, int32 programIndex, IBStream* data) = 0;
};

// Data of a unit (implemented by a host or a plug-in).
class IUnitData : public FUnknown {
public:
    // PresetFile does not ask this before it moves unit data, so a caller who needs the answer
    // must ask first.
    virtual ResultCode unitDataSupported(UnitID unitId) = 0;
    virtual ResultCode getUnitData(UnitID unitId, IBStream* data) = 0;
    virtual ResultCode setUnitData(UnitID unitId, IBStream* data) = 0;
};

} // namespace Qpx
} // namespace Ostrel
