// A unit: a named group of parameters.
#pragma once

#include "sdk/base/objects/fobject.h"
#include "sdk/base/qpx/iunitinfo.h"

namespace Ostrel {
namespace Qpx {

enum : UnitID { kRootUnitId = 0, kNoParentUnitId = -1 };
enum : ProgramListID { kNoProgramListId = -1 };

class Unit : public FObject {
public:
    Unit();  // all zero
    explicit Unit(const UnitInfo& info);
    Unit(const char16* name, UnitID unitId, UnitID parentUnitId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId);

    // At most 127 characters.
    void setName(const char16* name);

    const UnitInfo& getInfo() const { return info; }
    UnitID getID() const { return info.id; }

    QPX_OBJECT_TYPE(Unit, FObject, "Qpx::Unit")

protected:
    UnitInfo info;
};

} // namespace Qpx
} // namespace Ostrel
