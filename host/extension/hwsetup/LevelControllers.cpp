/*
 * Fills the master-level and reverb areas of the page with values and backs their two four-row
 * displays. Each controller creates one matrix in init, adds page values named with a row number,
 * and links those values to the matrix rows. The matrices read names, texts and flags from the
 * rows and turn typed text into a level through the parameter memory. Flags also live in page
 * values, so a change is written to both sides. init has to come before the add and setup calls
 * that hand a matrix to the page, and the level values must exist before rows can be linked to
 * them.
 */
#include "LevelControllers.h"

#include "DeviceInfo.h"
#include "ItemTable.h"
#include "PageValues.h"
#include "RoutingTables.h"
#include "Text16.h"

#include <cstdlib>
#include <cstring>

namespace Ostrel {

constexpr size_t kTextUnits = 255;  // a text table entry holds 256 units with the terminator
// Used when the parameter memory cannot give a default for the master level.
constexpr uint32 kMasterLevelFallback = 103;

// The minimum is read but not used: the list starts at 0, so an entry's index is the parameter
// value itself. A maximum above 4096 gives an empty list, which bounds the work and the
// allocation.
std::vector<std::u16string> valueTexts(IZQMemAPI* memory, uint16 parameter)
{
    std::vector<std::u16string> out;
    uint32 min = 0, max = 0;
    bool isSigned = false;
    if (!memory || memory->GetPrmMinMax(parameter, &min, &max, &isSigned) != S_OK || max > 4096)
        return out;
    // Sized before the loop, so a break at value 5 of a maximum of 10 still leaves 11 entries, the
    // last six empty, and index and value stay equal.
    out.resize(max + 1);
    for (uint32 i = 0; i <= max; ++i) {
        // Starts as null in each round, so the free on the failure path has either nothing or a
        // string to release.
        uint16_t* t = nullptr;
        if (memory->GetStringFromValue(parameter, 0, i, &t) != S_OK || !t) {
            std::free(t);
            break;
        }
        std::u16string s = fromC16(reinterpret_cast<const char16*>(t));
        // The caller owns the string GetStringFromValue hands out; it is copied into s first and
        // then freed.
        std::free(t);
        if (s.size() > kTextUnits)
            s.resize(kTextUnits);
        out[i] = s;
    }
    return out;
}

static double defaultOf(IZQMemAPI* memory, uint16 parameter, uint32 fallback)
{
    uint32 def = fallback;
    bool isSigned = false;
    // The fallback is assigned again on failure, because the call may have written to def before
    // it failed.
    if (!memory || memory->GetPrmDef(parameter, &def, &isSigned, 0) != S_OK)
        def = fallback;
    return double(def);
}

// Does nothing for a null value or one without IValue2, so the result of addTextList can be passed
// in unchecked. The reference taken by queryInterface is given back here.
static void setDefault(IValue* value, double def)
{
    IValue2* v2 = nullptr;
    if (value && value->queryInterface(IValue2::iid, reinterpret_cast<void**>(&v2)) == resultOk && v2) {
        v2->setDefault(def);
        v2->release();
    }
}

static IValue* addTextList(PValueContainer* values, int32 tag, const char8* name,
                           const std::vector<std::u16string>& texts)
{
    // Holds pointers into the strings of texts, which therefore must stay alive and unchanged
    // until addStringListValue returns.
    std::vector<const char16*> p;
    for (const std::u16string& t : texts)
        p.push_back(c16(t));
    // The null entry ends the list; with empty texts it is the only one and the list value has no
    // entries.
    p.push_back(nullptr);
    return values->addStringListValue(tag, name, p.data(), nullptr);
}

// On success the caller gets a reference it must release on each path. A missing value, or one
// that is not a matrix, gives null.
static IMatrix* matrixOf(PValueContainer* values, const char8* name)
{
    IValue* v = values ? values->getValue(name) : nullptr;
    IMatrix* m = nullptr;
    if (!v || v->queryInterface(IMatrix::iid, reinterpret_cast<void**>(&m)) != resultOk)
        return nullptr;
    return m;
}

// Returns null and adds nothing when the host cannot create the object. The definition is attached
// before the value joins the container, so the display has its row source from the start.
static IValue* addMatrixValue(PValueContainer* values, IHostClasses* hostClasses, int32 tag, const char8* name,
                              IMatrixDef* def)
{
    void* obj = nullptr;
    if (!values || !hostClasses || hostClasses->createHostObject(IMatrixValue::iid, &obj) != resultOk || !obj)
        return nullptr;
    auto* value = static_cast<IValue2*>(obj);
    IMatrix* m = nullptr;
    if (value->queryInterface(IMatrix::iid, reinterpret_cast<void**>(&m)) == resultOk && m) {
        m->setRowCount(4);
        m->setDefinition(def);
        m->selectRow(0, true);
        m->release();
    }
    value->setName(name);
    values->addValue(value, tag, name);
    return value;
}

// For example, nameOf("masterLevel", 2) gives "masterLevel2". The level rows look their values up
// by these names, so adding and lookup must use the same base and number.
static std::string nameOf(const char8* base, int32 n)
{
    return std::string(base) + std::to_string(n);
}

// The row's columns of both matrix displays: "name" from the row's name,
// "value" the text of the linked level value.
static ResultCode rowText(const char8* key, const char* name, IValue* linked, std::u16string& buffer,
                          const char16** text)
{
    if (!key || !text)
        return resultFalse;
    if (std::strcmp(key, "name") == 0) {
        buffer = u16(name);
    } else if (std::strcmp(key, "value") == 0 && linked) {
        // The text is made anew at each read, so the row shows the linked value's present state.
        // An unlinked row has no "value" text and falls through to resultFalse.
        buffer = valueText(linked);
        if (buffer.size() > kTextUnits)
            buffer.resize(kTextUnits);
    } else {
        return resultFalse;
    }
    *text = c16(buffer);
    return resultOk;
}

static bool isRow(int32 row)
{
    return row >= 0 && row < 4;
}

// Checks the row before anything indexes rows[], and the key for null before strcmp.
static bool isCell(int32 row, const char8* key, const char* column)
{
    return isRow(row) && key && std::strcmp(key, column) == 0;
}

// A typed text into the linked level value (with notification), read as a
// value of parameter.
static ResultCode setLinkedFromText(IZQMemAPI* memory, uint16 parameter, const char16* text, IValue* linked)
{
    uint32 v = 0;
    if (!text || !linked || !memory ||
        memory->GetValueFromString(parameter, 0, reinterpret_cast<const uint16_t*>(text), &v) != S_OK)
        return resultFalse;
    // Notifies, so a typed level takes the same way as any other change of the value.
    linked->setInt(int32(v), true);
    return resultOk;
}

// ---- rows of both matrices ------------------------------------------------

ResultCode LevelRowMatrix::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, this) || queryInterfaceAs<IMatrixDef>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// All rows share one buffer, so a returned text holds only until the next getString on the same
// matrix; a caller that needs it longer has to copy it.
ResultCode LevelRowMatrix::getString(int32 row, const char8* key, const char16** text)
{
    if (!isRow(row))
        return resultFalse;
    return rowText(key, names[row], rows[row].value, buffer, text);
}

// Only the "value" column can be typed into. The text is parsed as a value of the level parameter
// given to the constructor, the same one for all four rows.
ResultCode LevelRowMatrix::setString(int32 row, const char8* key, const char16* text)
{
    if (!isCell(row, key, "value"))
        return resultFalse;
    return setLinkedFromText(memory, level, text, rows[row].value);
}

ResultCode LevelRowMatrix::getState(int32 row, const char8* key, bool* state)
{
    if (!isCell(row, key, "state") || !state)
        return resultFalse;
    *state = rows[row].flag;
    return resultOk;
}

// ---- master-level matrix ---------------------------------------------------

CHWSetupMasterLevelMatrix::CHWSetupMasterLevelMatrix(IZQMemAPI* memory, PValueContainer* values)
    : LevelRowMatrix(memory, values, k_masterLevelItemNames, SysLineOut1Level)
{
}

ResultCode CHWSetupMasterLevelMatrix::setString(int32 row, const char8* key, const char16* text)
{
    // A row on the device's knob takes no typed level.
    if (knob(row))
        return resultFalse;
    return LevelRowMatrix::setString(row, key, text);
}

ResultCode CHWSetupMasterLevelMatrix::setState(int32 row, const char8* key, bool state)
{
    if (!isCell(row, key, "state"))
        return resultFalse;
    // Stored before the notification, so whoever reacts to the knob value already finds the new
    // flag through knob().
    rows[row].flag = state;
    if (values)
        setNotify(values->getValueByTag(kTagKnobControl1 + row), state ? 1 : 0);
    return resultOk;
}

// The row keeps the bare pointer without taking a reference, so the link must be cut or replaced
// before the value goes away. A negative row turns into a large unsigned number and is ignored.
void CHWSetupMasterLevelMatrix::setValue2MasterLevelInfo(IValue* value, uint32 row)
{
    if (row < 4)
        rows[row].value = value;
}

// Sets the linked value without notification, for levels that should appear on the page without
// counting as an edit.
void CHWSetupMasterLevelMatrix::setValue2MasterLevelValueByIndex(uint32 value, uint32 row)
{
    if (row < 4 && rows[row].value)
        rows[row].value->setInt(int32(value), false);
}

void CHWSetupMasterLevelMatrix::setState2MasterLevelInfo(bool state, uint32 row)
{
    if (row < 4)
        rows[row].flag = state;
}

void CHWSetupMasterLevelMatrix::unlinkAll()
{
    for (Row& r : rows)
        r.value = nullptr;
}

// ---- master-level controller -----------------------------------------------

CHWSetupMasterLevelController_ZQ640::~CHWSetupMasterLevelController_ZQ640()
{
    // Gives back the controller's own reference, the one the matrix was created with; a holder
    // with a reference of its own keeps the matrix alive.
    if (matrix)
        matrix->release();
}

void CHWSetupMasterLevelController_ZQ640::init()
{
    // Created once only: a second init keeps the matrix, and with it the row links and flags.
    if (!matrix)
        matrix = new CHWSetupMasterLevelMatrix(memory, values);
}

void CHWSetupMasterLevelController_ZQ640::setTmpMemAPI(IZQMemAPI* m)
{
    // The matrix holds its own copy of the pointer and would go on using the former memory if only
    // the controller's were changed.
    memory = m;
    if (matrix)
        matrix->setMemAPI(m);
}

// Adds the area's values to the page. The level lists need the parameter memory for their texts;
// if they are not there, updateInfo finds no "masterLevel0" and shows no rows.
void CHWSetupMasterLevelController_ZQ640::setupMasterLevel(IHostClasses* hostClasses)
{
    if (!values)
        return;
    for (int32 k = 0; k < 4; ++k)
        values->addOnOffValue(kTagKnobControl1 + k, nameOf("knobControl", k + 1).c_str(), false);
    if (matrix) {
        // The page's values are new: no row may point at a removed one.
        matrix->unlinkAll();
        addMatrixValue(values, hostClasses, kTagMasterMatrix, "masterLevel", matrix);
    }
    if (memory) {
        // The texts and the default are read once, from the first output's parameter, and serve
        // all four lists.
        const std::vector<std::u16string> texts = valueTexts(memory, SysLineOut1Level);
        const double def = defaultOf(memory, SysLineOut1Level, kMasterLevelFallback);
        for (int32 n = 0; n < 4; ++n)
            setDefault(addTextList(values, kTagMasterLevel0 + n, nameOf("masterLevel", n).c_str(), texts), def);
        for (int32 n = 0; n < 4; ++n)
            values->addIntValue(kTagKnobVisibility0 + n, nameOf("knobVisibility", n).c_str(), 0, 1, 0);
    }
    values->addOnOffValue(kTagResetMasterLevel, "resetMasterLevel", false);
}

// Returns 1 when the row got its level and link and 0 otherwise, so updateInfo can add the results
// up as its row count.
int32 CHWSetupMasterLevelController_ZQ640::setMasterLevelInfo(uint32 value, int32 row, bool notify)
{
    if (!values || !matrix || row < 0 || row > 3)
        return 0;
    // The matrix itself is named "masterLevel" without a number, so it does not clash with the
    // level values.
    IValue* v = values->getValue(nameOf("masterLevel", row).c_str());
    if (!v)
        return 0;
    v->setInt(int32(value), notify);
    matrix->setValue2MasterLevelInfo(v, uint32(row));
    return 1;
}

void CHWSetupMasterLevelController_ZQ640::updateInfo(const uint32 levels[4])
{
    IMatrix* m = matrixOf(values, "masterLevel");
    if (!m || !matrix) {
        if (m)
            m->release();
        return;
    }
    // r is both the next row and the count of rows filled, and stays put when a row fails. With
    // all four values present it ends at 4; if "masterLevel2" is missing, the third and fourth
    // rounds both try row 2 and the display gets 2 rows.
    int32 r = 0;
    for (int32 k = 0; k < 4; ++k)
        r += setMasterLevelInfo(levels[k], r);
    m->setRowCount(r);
    m->selectRow(0, true);
    m->release();
}

// Reads the knob values, not the matrix flags. If one of the four is missing the result is 0, the
// same as for a mask without knobs.
int32 CHWSetupMasterLevelController_ZQ640::getKnobControl()
{
    if (!values)
        return 0;
    int32 flags[4];
    for (int32 k = 0; k < 4; ++k) {
        IValue* v = values->getValueByTag(kTagKnobControl1 + k);
        if (!v)
            return 0;
        flags[k] = v->getInt();
    }
    return knobMaskOf(flags);
}

// Reverse of getKnobControl: row mask of the table gives the four switch settings. Masks outside 0
// to 15 would index past the table and are ignored.
void CHWSetupMasterLevelController_ZQ640::setKnobControl(int32 mask)
{
    if (mask < 0 || mask > 15 || !values)
        return;
    for (int32 k = 0; k < 4; ++k) {
        // The flag goes first, so the matrix already agrees when the knob value's change is
        // announced.
        if (matrix)
            matrix->setState2MasterLevelInfo(k_knobControlParam[mask][k] != 0, uint32(k));
        setNotify(values->getValueByTag(kTagKnobControl1 + k), k_knobControlParam[mask][k]);
    }
}

// Puts each linked level back to the memory's default, except rows on the device's knob, whose
// level is not set from the page.
void CHWSetupMasterLevelController_ZQ640::resetMasterLevelValues()
{
    if (!matrix)
        return;
    const int32 def = int32(defaultOf(memory, SysLineOut1Level, kMasterLevelFallback));
    for (int32 row = 0; row < 4; ++row) {
        if (matrix->knob(row))
            continue;
        IValue* v = matrix->linked(row);
        // Levels already at the default are skipped, which avoids a notification without a change.
        if (v && v->getInt() != def)
            v->setInt(def, true);
    }
}

// ---- reverb-routing matrix -------------------------------------------------

KorvaneReverbRoutingMatrix::KorvaneReverbRoutingMatrix(IZQMemAPI* memory, PValueContainer* values)
    : LevelRowMatrix(memory, values, k_mixOutNames, FxRevBus1Level)
{
}

// Setting a row's flag also moves the destination value to that row. The flags of the other rows
// are not touched here; paramChangedRevCheck brings them in line with the destination value.
ResultCode KorvaneReverbRoutingMatrix::setState(int32 row, const char8* key, bool state)
{
    if (!isCell(row, key, "state"))
        return resultFalse;
    // A destination is moved, never cleared, from the matrix.
    if (!state)
        return resultOk;
    if (values)
        setNotify(values->getValueByTag(kTagReverbDestination), row);
    rows[row].flag = true;
    return resultOk;
}

void KorvaneReverbRoutingMatrix::setValue2RevDest(IValue* value, int32 row)
{
    if (isRow(row))
        rows[row].value = value;
}

void KorvaneReverbRoutingMatrix::setState2RevDest(bool state, int32 row)
{
    if (isRow(row))
        rows[row].flag = state;
}

// ---- reverb-routing controller ---------------------------------------------

CHWSetupRevRoutingController::~CHWSetupRevRoutingController()
{
    if (matrix)
        matrix->release();
    if (timeText)
        timeText->release();
}

void CHWSetupRevRoutingController::init()
{
    if (!matrix)
        matrix = new KorvaneReverbRoutingMatrix(memory, values);
    if (!timeText)
        timeText = new CMyValStrRep(memory, FxRevTime);
}

// Both helpers keep their own copy of the memory pointer, so each has to be told of the change.
void CHWSetupRevRoutingController::setTmpMemAPI(IZQMemAPI* m)
{
    memory = m;
    if (matrix)
        matrix->setMemAPI(m);
    if (timeText)
        timeText->setMemAPI(m);
}

void CHWSetupRevRoutingController::addRevRoutingCheck()
{
    if (values)
        values->addIntValue(kTagReverbDestination, "reverbDestination", 0, 3, 0);
}

// Starts with row 0 as destination and all levels at 0. A row whose "reverbLevel" value is not
// there yet stays unlinked until remakeList runs. In list only isDest is written; its levels stay
// as they are.
void CHWSetupRevRoutingController::addRevRoutingMatrix(IHostClasses* hostClasses, tagHardwareSetupList* list)
{
    if (!values || !hostClasses || !matrix)
        return;
    // Drops links to values of an earlier page before the new matrix value can ask for row texts.
    clearRevDest();
    addMatrixValue(values, hostClasses, kTagReverbMatrix, "reverbMatrix", matrix);
    for (int32 row = 0; row < 4; ++row) {
        setRevRoutingInfoParams(0, row, row == 0);
        if (list)
            list[row].isDest = row == 0 ? 1 : 0;
    }
}

void CHWSetupRevRoutingController::addEditButtonValue()
{
    if (values)
        values->addOnOffValue(kTagEButton, "eButton", false);
}

void CHWSetupRevRoutingController::addRevTypesValue()
{
    if (!values)
        return;
    Text16List types(k_reverbTypes);
    values->addStringListValue(kTagReverbType, "reverbType", types.data(), nullptr);
}

void CHWSetupRevRoutingController::addRevTimeValue()
{
    if (!values || !memory)
        return;
    IValue* v = addTextList(values, kTagReverbTime, "reverbTime", valueTexts(memory, FxRevTime));
    setDefault(v, defaultOf(memory, FxRevTime, 0));
    IStringRepresentationTarget* target = nullptr;
    if (v && timeText &&
        v->queryInterface(IStringRepresentationTarget::iid, reinterpret_cast<void**>(&target)) == resultOk &&
        target) {
        // From here on timeText converts between the value's number and its text; the controller
        // keeps its own reference until its destructor.
        target->setStringRepresentation(timeText);
        target->release();
    }
}

void CHWSetupRevRoutingController::addReturnLevelValue()
{
    if (!values || !memory)
        return;
    // All four return levels share the texts and default of the first bus.
    const std::vector<std::u16string> texts = valueTexts(memory, FxRevBus1Level);
    const double def = defaultOf(memory, FxRevBus1Level, 0);
    for (int32 n = 0; n < 4; ++n)
        setDefault(addTextList(values, kTagReverbLevel0 + n, nameOf("reverbLevel", n).c_str(), texts), def);
}

void CHWSetupRevRoutingController::setRevRoutingInfoParams(uint32 level, int32 row, bool destination)
{
    if (!matrix || !values || row < 0 || row > 3)
        return;
    if (IValue* v = values->getValue(nameOf("reverbLevel", row).c_str())) {
        matrix->setValue2RevDest(v, row);
        // Without notification, so showing a level from the device does not look like an edit.
        v->setInt(int32(level), false);
    }
    // The flag is set even if the level value is missing. Only a true flag moves the destination
    // value; a false one leaves it alone, so clearing rows never selects another.
    matrix->setState2RevDest(destination, row);
    if (destination)
        setNotify(values->getValueByTag(kTagReverbDestination), row);
}

void CHWSetupRevRoutingController::clearRevDest()
{
    if (!matrix)
        return;
    for (int32 row = 0; row < 4; ++row) {
        matrix->setValue2RevDest(nullptr, row);
        matrix->setState2RevDest(false, row);
    }
}

// Rebuilds the rows from the four entries of list, which must have that many. The old links and
// flags are dropped first, so nothing of the former state survives.
void CHWSetupRevRoutingController::remakeList(tagHardwareSetupList* list)
{
    if (!list || !values)
        return;
    clearRevDest();
    IMatrix* m = matrixOf(values, "reverbMatrix");
    if (!m)
        return;
    int32 selected = 0;
    for (int32 row = 0; row < 4; ++row) {
        setRevRoutingInfoParams(list[row].level, row, list[row].isDest != 0);
        // Ends at the last row marked as destination, or stays 0 if none is.
        if (list[row].isDest)
            selected = row;
    }
    m->setRowCount(4);
    m->selectRow(selected, true);
    m->release();
}

// Reads the time texts and the default again from the memory, for when the parameter's range or
// texts have changed.
void CHWSetupRevRoutingController::remakeRevTimeList(int32 value)
{
    if (!memory || !values)
        return;
    IValue* v = values->getValueByTag(kTagReverbTime);
    if (!v)
        return;
    setListItems(v, valueTexts(memory, FxRevTime));
    setDefault(v, defaultOf(memory, FxRevTime, 0));
    // Comes after the new items, since value is an index into the new list, and does not notify.
    v->setInt(value, false);
}

// Makes the flags follow the destination value: with destination 2, rows 0, 1 and 3 are cleared
// and row 2 is set. Each row is redrawn, because both the old and the new destination change their
// look.
void CHWSetupRevRoutingController::paramChangedRevCheck()
{
    IMatrix* m = matrixOf(values, "reverbMatrix");
    IValue* dest = values ? values->getValueByTag(kTagReverbDestination) : nullptr;
    if (!m || !dest || !matrix) {
        // matrixOf may have succeeded while another part is missing, so its reference is released
        // on this path too.
        if (m)
            m->release();
        return;
    }
    const int32 d = dest->getInt();
    const int32 count = m->getRowCount();
    for (int32 row = 0; row < count; ++row) {
        matrix->setState2RevDest(row == d, row);
        m->redrawRow(row);
    }
    m->release();
}

} // namespace Ostrel
