// The edit controller with units and the program-list queries of the unit
// interface (the base answers that there are no program lists).
#pragma once

#include "sdk/base/qpx/iunitinfo.h"
#include "sdk/component/editcontroller.h"
#include "sdk/component/unit.h"

namespace Ostrel {
namespace Qpx {

class EditControllerEx1 : public EditController, public IUnitInfo {
public:
    EditControllerEx1() = default;
    ~EditControllerEx1() override;

    // Takes over the caller's reference (also when the append fails).
    bool addUnit(Unit* unit);

    int32 getUnitCount() override;
    ResultCode getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 getProgramListCount() override;
    ResultCode getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    ResultCode getProgramName(ProgramListID listId, int32 programIndex, char16* name) override;
    ResultCode getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                              char16* value) override;
    ResultCode hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    ResultCode getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                   char16* name) override;
    UnitID getSelectedUnit() override;
    // Stores the unit (whether or not one has that id); resultOk.
    ResultCode selectUnit(UnitID unitId) override;
    ResultCode getUnitByBus(int32 type, int32 dir, int32 busIndex, int32 channel, UnitID& unitId) override;
    ResultCode setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_FOBJECT_REFCOUNT
    QPX_OBJECT_TYPE(EditControllerEx1, EditController, "EditControllerEx1")

protected:
    TArray<IPtr<Unit>> units{0, 10};
    UnitID selectedUnit = kRootUnitId;
};

} // namespace Qpx
} // namespace Ostrel
