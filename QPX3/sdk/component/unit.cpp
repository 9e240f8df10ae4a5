/*
 * Fills the UnitInfo record of a unit, either zeroed, copied whole or built from a name and ids.
 */
#include "sdk/component/unit.h"

#include "sdk/component/parameters.h"

namespace Ostrel {
namespace Qpx {

Unit::Unit() : info{} {}

Unit::Unit(const UnitInfo& unitInfo) : info(unitInfo) {}

// The record is zeroed first, so whatever the body does not set stays zero.
Unit::Unit(const char16* name, UnitID unitId, UnitID parentUnitId, ProgramListID programListId) : info{}
{
    setName(name);
    info.id = unitId;
    info.parentUnitId = parentUnitId;
    info.programListId = programListId;
}

void Unit::setName(const char16* name)
{
    copyString128(info.name, name);
}

} // namespace Qpx
} // namespace Ostrel
