/*
 * Keeps an ordered array of units and one selected unit id, and answers the host's unit queries
 * from them on top of what EditController does. Units enter through addUnit and are read back by
 * index. The selected id is stored on its own and is not looked up in the array. The program-list,
 * bus and unit-data calls have no state behind them and report zero lists or resultFalse.
 */
#include "sdk/component/editcontrollerex1.h"

namespace Ostrel {
namespace Qpx {

EditControllerEx1::~EditControllerEx1()
{
    units.removeAll();
}

ResultCode EditControllerEx1::queryInterface(const TUID _iid, void** obj)
{
    // Tries the interface this class adds, then passes other ids on, so that what the base class
    // offers stays reachable.
    if (queryInterfaceAs<IUnitInfo>(_iid, obj, this))
        return resultOk;
    return EditController::queryInterface(_iid, obj);
}

bool EditControllerEx1::addUnit(Unit* unit)
{
    // The false argument makes the pointer adopt the caller's reference instead of adding one, so
    // the caller must not release the unit afterwards.
    return units.add(IPtr<Unit>(unit, false));
}

int32 EditControllerEx1::getUnitCount()
{
    return units.total();
}

ResultCode EditControllerEx1::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    Unit* unit = units.at(unitIndex);
    if (!unit)
        return resultFalse;
    info = unit->getInfo();
    return resultOk;
}

int32 EditControllerEx1::getProgramListCount()
{
    return 0;
}

ResultCode EditControllerEx1::getProgramListInfo(int32, ProgramListInfo&)
{
    return resultFalse;
}

ResultCode EditControllerEx1::getProgramName(ProgramListID, int32, char16*)
{
    return resultFalse;
}

ResultCode EditControllerEx1::getProgramInfo(ProgramListID, int32, const char8*, char16*)
{
    return resultFalse;
}

ResultCode EditControllerEx1::hasProgramPitchNames(ProgramListID, int32)
{
    return resultFalse;
}

ResultCode EditControllerEx1::getProgramPitchName(ProgramListID, int32, int16, char16*)
{
    return resultFalse;
}

UnitID EditControllerEx1::getSelectedUnit()
{
    return selectedUnit;
}

ResultCode EditControllerEx1::selectUnit(UnitID unitId)
{
    selectedUnit = unitId;
    return resultOk;
}

ResultCode EditControllerEx1::getUnitByBus(int32, int32, int32, int32, UnitID&)
{
    return resultFalse;
}

ResultCode EditControllerEx1::setUnitProgramData(int32, int32, IBStream*)
{
    return resultFalse;
}

} // namespace Qpx
} // namespace Ostrel
