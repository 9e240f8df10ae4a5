/*
 * Holds a plug-in's parameter definitions and, for each program, a bank of normalised values and
 * defaults, and converts between normalised numbers, plain numbers and text. Create sizes the
 * lists, stores the definitions and then fills the banks, in that order, because a bank's plain
 * values are converted with the definitions already in place. Value accessors work on the bank
 * picked by SetProgram, so the same index reads differently after a program change. Plain, item
 * and text access all end in the normalised accessors, with the parameter's kind choosing the
 * conversion. Bad indices are tolerated: setters ignore them and getters answer a fixed fallback
 * or leave the caller's buffer alone.
 */
#include "framework/model/YParameterStorage.h"

#include "framework/model/YConvProc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Step used when a parameter's stored resolution is 0; GetResolution puts it in on reading, so the
// stored field stays 0.
const float kDefaultResolution = 0.01f;

// Taking the field by array reference makes the compiler reject a buffer of another size. The
// length passed is one less than the size because the copy puts its terminator at field[length],
// which must still be inside the array.
void CopyField(char (&field)[kQRP_TextBufferSize], const char* source)
{
    QRP_CopyText(field, kQRP_TextBufferSize - 1, source);
}

} // namespace

// Gives a new entry a neutral state: no kind, range 0..1, no procedures and no items. With these
// settings the conversions hand values through unchanged. A field added to the struct needs its
// starting value here too, since CreateBuffer relies on this for new entries.
void InitStorageParameter(QRP_Storage_Parameter& p)
{
    p.kind = kQRP_ParameterKind_Undefined;
    p.yLibMin = 0.0f;
    p.yLibMax = 1.0f;
    p.resolution = 0.0f;
    std::memset(p.name, 0, sizeof(p.name));
    std::memset(p.label, 0, sizeof(p.label));
    p.textProc = nullptr;
    p.normalizedToYLibProc = nullptr;
    p.yLibToNormalizedProc = nullptr;
    p.items.clear();
    p.flags = 0;
    p.group = 0;
}

// Leaves both vectors empty; CreateBuffer sizes them right afterwards to match the parameter
// count.
void InitStorageBank(QRP_Storage_Bank& bank)
{
    std::memset(bank.name, 0, sizeof(bank.name));
    bank.values.clear();
    bank.defaultValues.clear();
}

YParameterStorageBase::YParameterStorageBase() : currentProgram(0) {}

YParameterStorageBase::~YParameterStorageBase()
{
    DisposeBuffer();
}

// Returns null rather than an out-of-range bank, which covers both a storage without programs and
// a currentProgram left too high after CreateBuffer has shrunk the list. Callers have to test for
// null. The pointer goes stale once bankList is resized or cleared.
QRP_Storage_Bank* YParameterStorageBase::CurrentBank()
{
    if (currentProgram < 0 || currentProgram >= long(bankList.size()))
        return nullptr;
    return &bankList[currentProgram];
}

const QRP_Storage_Bank* YParameterStorageBase::CurrentBank() const
{
    if (currentProgram < 0 || currentProgram >= long(bankList.size()))
        return nullptr;
    return &bankList[currentProgram];
}

// Rebuilds definitions and banks from static tables. Negative counts become 0, and a missing table
// counts as an empty one, so null parameters with numParameters 8 gives no parameters. Each
// non-null table must hold at least as many entries as its count says.
void YParameterStorageBase::Create(const QRP_ParameterDefine* parameters, const QRP_BankDefine* banks,
                                   long numPrograms, long numParameters)
{
    // Clearing first means every entry made below starts from the Init functions and nothing of an
    // earlier definition survives.
    DisposeBuffer();
    if (numPrograms < 0)
        numPrograms = 0;
    if (numParameters < 0 || !parameters)
        numParameters = 0;
    if (!banks)
        numPrograms = 0;
    CreateBuffer(numPrograms, numParameters);
    // Definitions must be in before the banks, because SetBankDefine converts plain values using
    // each parameter's kind, range and procedures.
    for (long i = 0; i < numParameters; ++i)
        SetParameterDefine(i, parameters[i]);
    for (long p = 0; p < numPrograms; ++p) {
        // SetBankDefine writes to the current program only, so each bank has to be selected before
        // it is filled.
        SetProgram(p);
        SetBankDefine(banks[p]);
    }
    // The loop ends on the last program, so the first is selected again. With no programs this
    // call is ignored and currentProgram keeps the 0 set by DisposeBuffer.
    SetProgram(0);
}

// Resizes in place: entries that remain keep their contents, and only added ones are initialised.
// Going from 2 to 5 programs leaves banks 0 and 1 alone and initialises 2, 3 and 4. currentProgram
// is not changed here.
void YParameterStorageBase::CreateBuffer(long numPrograms, long numParameters)
{
    if (numPrograms < 0)
        numPrograms = 0;
    if (numParameters < 0)
        numParameters = 0;
    const size_t oldBanks = bankList.size();
    bankList.resize(size_t(numPrograms));
    for (size_t b = oldBanks; b < bankList.size(); ++b)
        InitStorageBank(bankList[b]);
    // Old banks are resized as well as new ones, so every bank has one value and one default for
    // each parameter; added slots start at 0.
    for (QRP_Storage_Bank& bank : bankList) {
        bank.values.resize(size_t(numParameters), 0.0f);
        bank.defaultValues.resize(size_t(numParameters), 0.0f);
    }
    const size_t oldParameters = parameterList.size();
    parameterList.resize(size_t(numParameters));
    for (size_t i = oldParameters; i < parameterList.size(); ++i)
        InitStorageParameter(parameterList[i]);
}

void YParameterStorageBase::DisposeBuffer()
{
    currentProgram = 0;
    parameterList.clear();
    bankList.clear();
}

// Loads the current program. The values array must have an entry for every parameter, as its
// length can't be checked. Each number is stored both as value and as default, so a freshly loaded
// program equals its defaults. A null array leaves the numbers as they were but still sets the
// name.
void YParameterStorageBase::SetBankDefine(const QRP_BankDefine& bank)
{
    SetProgramName(bank.name);
    if (!bank.values)
        return;
    for (long i = 0; i < GetNumParameters(); ++i) {
        SetYLibValue(i, bank.values[i]);
        SetYLibDefaultValue(i, bank.values[i]);
    }
}

void YParameterStorageBase::SetParameterDefine(long i, const QRP_ParameterDefine& d)
{
    SetKind(i, d.kind);
    SetYLibMinValue(i, d.yLibMin);
    SetYLibMaxValue(i, d.yLibMax);
    SetResolution(i, d.resolution);
    SetParameterName(i, d.name);
    SetParameterLabel(i, d.label);
    // A define without a table keeps no procedures (plain values pass through).
    if (d.convProcTable)
        SetConvProcTable(i, *d.convProcTable);
    // Has to follow the range and resolution setters, because an item table replaces all three.
    // With four item names the define's own numbers give way to minimum 0, maximum 3 and
    // resolution 0.25. A null table leaves the define's numbers in force.
    SetItemTable(i, d.itemNames);
    SetFlags(i, d.flags);
    SetGroupID(i, d.group);
}

// Walks the table up to the entry whose id is 0, so 0 can't serve as the id of a real group, and a
// table without that entry would be read past its end. Names are copied into the storage's own
// buffers.
void YParameterStorageBase::SetParamGroupDefine(const QRP_ParamGroupDefine* groups)
{
    if (!groups)
        return;
    for (const QRP_ParamGroupDefine* g = groups; g->id != 0; ++g) {
        QRP_Storage_ParamGroup group;
        group.id = g->id;
        group.parentId = g->parentId;
        std::memset(group.name, 0, sizeof(group.name));
        CopyField(group.name, g->name);
        groupList.push_back(group);
    }
}

void YParameterStorageBase::GetParameterList(ParameterList& list) const
{
    list = parameterList;
}

void YParameterStorageBase::GetBankList(BankList& list) const
{
    list = bankList;
}

void YParameterStorageBase::GetNormalizedValueList(ValueList& list) const
{
    list = ConstGetNormalizedValueList();
}

void YParameterStorageBase::GetNormalizedDefaultValueList(ValueList& list) const
{
    list = ConstGetNormalizedDefaultValueList();
}

// Compares floats exactly and sizes too, so a value that differs only by rounding counts as a
// change. Only the current program is compared.
bool YParameterStorageBase::CompareNormalizedValueList(const ValueList& list) const
{
    return ConstGetNormalizedValueList() == list;
}

bool YParameterStorageBase::CompareNormalizedDefaultValueList(const ValueList& list) const
{
    return ConstGetNormalizedDefaultValueList() == list;
}

const YParameterStorageBase::ParameterList& YParameterStorageBase::ConstGetParameterList() const
{
    return parameterList;
}

const YParameterStorageBase::BankList& YParameterStorageBase::ConstGetBankList() const
{
    return bankList;
}

// Returns a reference to the current program's own vector, not a copy. It keeps naming that bank
// after a later SetProgram and goes stale when the banks are rebuilt, so callers should fetch it
// again after either.
const YParameterStorageBase::ValueList& YParameterStorageBase::ConstGetNormalizedValueList() const
{
    // Static so that the reference returned for a storage without programs stays valid after the
    // call.
    static const ValueList kEmpty;
    const QRP_Storage_Bank* bank = CurrentBank();
    return bank ? bank->values : kEmpty;
}

const YParameterStorageBase::ValueList& YParameterStorageBase::ConstGetNormalizedDefaultValueList() const
{
    static const ValueList kEmpty;
    const QRP_Storage_Bank* bank = CurrentBank();
    return bank ? bank->defaultValues : kEmpty;
}

long YParameterStorageBase::GetNumPrograms() const
{
    return long(bankList.size());
}

long YParameterStorageBase::GetNumParameters() const
{
    return long(parameterList.size());
}

long YParameterStorageBase::GetNumParamGroups() const
{
    return long(groupList.size());
}

// Index is the position in the list, not a group id. A bad index leaves the target untouched, so a
// caller can't tell failure from the call itself.
void YParameterStorageBase::GetParamGroupInfo(long index, QRP_Storage_ParamGroup* group) const
{
    if (!group || index < 0 || index >= long(groupList.size()))
        return;
    *group = groupList[size_t(index)];
}

// An out-of-range program is ignored and the current one stays selected; nothing reports it.
void YParameterStorageBase::SetProgram(long program)
{
    if (program >= 0 && program < GetNumPrograms())
        currentProgram = program;
}

long YParameterStorageBase::GetProgram() const
{
    return currentProgram;
}

void YParameterStorageBase::SetKind(long i, long kind)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].kind = kind;
}

// The -1 for a bad index equals kQRP_ParameterKind_Undefined, so the two cases look alike to the
// caller.
long YParameterStorageBase::GetKind(long i) const
{
    return ValidIndex(i) ? parameterList[size_t(i)].kind : -1;
}

// All value setters end here. The index is checked against the bank's own vector, and the value is
// stored as given, without clamping to 0..1.
void YParameterStorageBase::SetNormalizedValue(long i, float value)
{
    QRP_Storage_Bank* bank = CurrentBank();
    if (bank && i >= 0 && i < long(bank->values.size()))
        bank->values[size_t(i)] = value;
}

void YParameterStorageBase::SetNormalizedDefaultValue(long i, float value)
{
    QRP_Storage_Bank* bank = CurrentBank();
    if (bank && i >= 0 && i < long(bank->defaultValues.size()))
        bank->defaultValues[size_t(i)] = value;
}

// The 0 returned for a bad index or a missing program can't be told from a stored 0.
float YParameterStorageBase::GetNormalizedValue(long i) const
{
    const QRP_Storage_Bank* bank = CurrentBank();
    if (bank && i >= 0 && i < long(bank->values.size()))
        return bank->values[size_t(i)];
    return 0.0f;
}

float YParameterStorageBase::GetNormalizedDefaultValue(long i) const
{
    const QRP_Storage_Bank* bank = CurrentBank();
    if (bank && i >= 0 && i < long(bank->defaultValues.size()))
        return bank->defaultValues[size_t(i)];
    return 0.0f;
}

// Only the normalised form is kept, so reading the plain value back converts again and may round.
// For a Bool, writing 0.7 truncates to 0 and reads back as 0.
void YParameterStorageBase::SetYLibValue(long i, float y)
{
    SetNormalizedValue(i, YLibToNormalized(i, y));
}

void YParameterStorageBase::SetYLibDefaultValue(long i, float y)
{
    SetNormalizedDefaultValue(i, YLibToNormalized(i, y));
}

float YParameterStorageBase::GetYLibValue(long i) const
{
    return NormalizedToYLib(i, GetNormalizedValue(i));
}

float YParameterStorageBase::GetYLibDefaultValue(long i) const
{
    return NormalizedToYLib(i, GetNormalizedDefaultValue(i));
}

void YParameterStorageBase::SetBoolValue(long i, bool b)
{
    SetNormalizedValue(i, b ? 1.0f : 0.0f);
}

void YParameterStorageBase::SetBoolDefaultValue(long i, bool b)
{
    SetNormalizedDefaultValue(i, b ? 1.0f : 0.0f);
}

// The 0.5 threshold is the one NormalizedToYLib uses for Bool parameters, so both ways of reading
// agree; change them together. The parameter's kind isn't checked.
bool YParameterStorageBase::GetBoolValue(long i) const
{
    return GetNormalizedValue(i) >= 0.5f;
}

bool YParameterStorageBase::GetBoolDefaultValue(long i) const
{
    return GetNormalizedDefaultValue(i) >= 0.5f;
}

// Converts with the resolution and skips the kind check, so it relies on SetItemTable or the
// define having set a matching step. Reading uses the same resolution, and changing that in
// between changes which item a stored value means.
void YParameterStorageBase::SetItemizedValue(long i, long item)
{
    SetNormalizedValue(i, ItemizedToFloat(item, GetResolution(i)));
}

void YParameterStorageBase::SetItemizedDefaultValue(long i, long item)
{
    SetNormalizedDefaultValue(i, ItemizedToFloat(item, GetResolution(i)));
}

long YParameterStorageBase::GetItemizedValue(long i) const
{
    return FloatToItemized(GetNormalizedValue(i), GetResolution(i));
}

long YParameterStorageBase::GetItemizedDefaultValue(long i) const
{
    return FloatToItemized(GetNormalizedDefaultValue(i), GetResolution(i));
}

void YParameterStorageBase::SetYLibMinValue(long i, float value)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].yLibMin = value;
}

void YParameterStorageBase::SetYLibMaxValue(long i, float value)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].yLibMax = value;
}

float YParameterStorageBase::GetYLibMinValue(long i) const
{
    return ValidIndex(i) ? parameterList[size_t(i)].yLibMin : 0.0f;
}

float YParameterStorageBase::GetYLibMaxValue(long i) const
{
    return ValidIndex(i) ? parameterList[size_t(i)].yLibMax : 1.0f;
}

void YParameterStorageBase::SetResolution(long i, float resolution)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].resolution = resolution;
}

// A stored 0 reads as 0.01, so code that uses this step with a valid index never gets 0. A bad
// index does answer 0, which is why the conversions check the index first.
float YParameterStorageBase::GetResolution(long i) const
{
    if (!ValidIndex(i))
        return 0.0f;
    const float r = parameterList[size_t(i)].resolution;
    return r == 0.0f ? kDefaultResolution : r;
}

void YParameterStorageBase::SetFlags(long i, long flags)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].flags = flags;
}

long YParameterStorageBase::GetFlags(long i) const
{
    return ValidIndex(i) ? parameterList[size_t(i)].flags : 0;
}

void YParameterStorageBase::SetGroupID(long i, long group)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].group = group;
}

long YParameterStorageBase::GetGroupID(long i) const
{
    return ValidIndex(i) ? parameterList[size_t(i)].group : 0;
}

// Names the current program only. A null name keeps the old one.
void YParameterStorageBase::SetProgramName(const char* name)
{
    QRP_Storage_Bank* bank = CurrentBank();
    if (bank && name)
        CopyField(bank->name, name);
}

void YParameterStorageBase::SetParameterName(long i, const char* name)
{
    if (ValidIndex(i) && name)
        CopyField(parameterList[size_t(i)].name, name);
}

void YParameterStorageBase::SetParameterLabel(long i, const char* label)
{
    if (ValidIndex(i) && label)
        CopyField(parameterList[size_t(i)].label, label);
}

// Writes nothing when there is no program, so the caller should put a terminator in the buffer
// beforehand.
void YParameterStorageBase::GetProgramName(char* text, long length) const
{
    const QRP_Storage_Bank* bank = CurrentBank();
    if (bank)
        QRP_CopyText(text, length, bank->name);
}

void YParameterStorageBase::GetParameterName(long i, char* text, long length) const
{
    if (ValidIndex(i))
        QRP_CopyText(text, length, parameterList[size_t(i)].name);
}

// Takes the long way round: stored normalised value, then plain value, then text, so the display
// follows the same conversion as GetYLibValue.
void YParameterStorageBase::GetParameterDisplay(long i, char* text, long length) const
{
    YLibToDisplay(i, GetYLibValue(i), text, length);
}

void YParameterStorageBase::GetParameterLabel(long i, char* text, long length) const
{
    if (ValidIndex(i))
        QRP_CopyText(text, length, parameterList[size_t(i)].label);
}

// Copies the three pointers, not the table's address. Null members are stored as well and switch
// that conversion off.
void YParameterStorageBase::SetConvProcTable(long i, const QRP_ConvProcTable& table)
{
    SetTextConvProc(i, table.textProc);
    SetNormalizedToYLibConvProc(i, table.normalizedToYLibProc);
    SetYLibToNormalizedConvProc(i, table.yLibToNormalizedProc);
}

void YParameterStorageBase::SetTextConvProc(long i, QRP_TextConvProc proc)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].textProc = proc;
}

void YParameterStorageBase::SetNormalizedToYLibConvProc(long i, QRP_ValueConvProc proc)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].normalizedToYLibProc = proc;
}

void YParameterStorageBase::SetYLibToNormalizedConvProc(long i, QRP_ValueConvProc proc)
{
    if (ValidIndex(i))
        parameterList[size_t(i)].yLibToNormalizedProc = proc;
}

// A bad index leaves the table's members as they were, so the caller should set them to null
// first.
void YParameterStorageBase::GetConvProcTable(long i, QRP_ConvProcTable& table) const
{
    GetTextConvProc(i, &table.textProc);
    GetNormalizedToYLibConvProc(i, &table.normalizedToYLibProc);
    GetYLibToNormalizedConvProc(i, &table.yLibToNormalizedProc);
}

void YParameterStorageBase::GetTextConvProc(long i, QRP_TextConvProc* proc) const
{
    if (proc && ValidIndex(i))
        *proc = parameterList[size_t(i)].textProc;
}

void YParameterStorageBase::GetNormalizedToYLibConvProc(long i, QRP_ValueConvProc* proc) const
{
    if (proc && ValidIndex(i))
        *proc = parameterList[size_t(i)].normalizedToYLibProc;
}

void YParameterStorageBase::GetYLibToNormalizedConvProc(long i, QRP_ValueConvProc* proc) const
{
    if (proc && ValidIndex(i))
        *proc = parameterList[size_t(i)].yLibToNormalizedProc;
}

// Replaces the whole item list and derives range and step from it, overwriting earlier settings.
// The list must end with a null pointer. Three names give items 0 to 2, maximum 2 and resolution
// 1/3. The parameter's kind isn't changed, so it must be set separately.
void YParameterStorageBase::SetItemTable(long i, const char** names)
{
    if (!ValidIndex(i) || !names)
        return;
    QRP_Storage_Parameter& p = parameterList[size_t(i)];
    p.items.clear();
    for (const char** n = names; *n; ++n) {
        QRP_Storage_ItemBuffer item;
        std::memset(item.name, 0, sizeof(item.name));
        CopyField(item.name, *n);
        p.items.push_back(item);
    }
    const long count = long(p.items.size());
    p.yLibMin = 0.0f;
    p.yLibMax = float(count - 1);
    // No items: resolution 0 reads as the default step, never 1 / 0.
    p.resolution = count > 0 ? 1.0f / float(count) : 0.0f;
}

void YParameterStorageBase::GetItemName(long i, long item, char* text, long length) const
{
    if (!ValidIndex(i))
        return;
    const QRP_Storage_Parameter& p = parameterList[size_t(i)];
    if (item < 0 || item >= long(p.items.size()))
        return;
    QRP_CopyText(text, length, p.items[size_t(item)].name);
}

long YParameterStorageBase::GetNumItems(long i) const
{
    return ValidIndex(i) ? long(parameterList[size_t(i)].items.size()) : 0;
}

// Shows a given value without storing it; GetParameterDisplay does the same for the stored one.
void YParameterStorageBase::NormalizedToDisplay(long i, float value, char* text, long length) const
{
    YLibToDisplay(i, NormalizedToYLib(i, value), text, length);
}

// Writes text only when there is something to show: an out-of-range item, a Bool without names or
// a parameter without a text procedure leaves the buffer as it was. Callers should prepare it
// first.
void YParameterStorageBase::YLibToDisplay(long i, float y, char* text, long length) const
{
    if (!ValidIndex(i) || !text || length < 1)
        return;
    const QRP_Storage_Parameter& p = parameterList[size_t(i)];
    // Truncation goes towards zero, so 2.9 picks item 2. Keeping the result as a double lets the
    // range test come before the cast to size_t, which is undefined for numbers that don't fit;
    // NaN fails the test too.
    const double t = std::trunc(double(y));
    if (p.kind == kQRP_ParameterKind_Itemized) {
        if (t >= 0 && t < double(p.items.size()))
            QRP_CopyText(text, length, p.items[size_t(t)].name);
    } else if (p.kind == kQRP_ParameterKind_Bool) {
        // Any plain value whose whole part isn't 0 counts as on: 0.9 shows item 0, while 1 and -1
        // show item 1.
        const size_t item = t != 0 ? 1 : 0;
        if (item < p.items.size())
            QRP_CopyText(text, length, p.items[item].name);
    } else if (p.textProc) {
        // The procedure is given no length, so it writes to a full-size buffer instead of the
        // caller's, which may be shorter. Zeroing it and forcing the last byte to 0 guarantee an
        // end for the copy that follows.
        char scratch[kQRP_TextBufferSize];
        std::memset(scratch, 0, sizeof(scratch));
        p.textProc(y, scratch);
        scratch[kQRP_TextBufferSize - 1] = 0;
        QRP_CopyText(text, length, scratch);
    }
}

// The conversion also runs after a failed parse, so value counts only when the result is true.
bool YParameterStorageBase::DisplayToNormalized(long i, const char* text, float& value) const
{
    const bool ok = DisplayToYLib(i, text, value);
    value = YLibToNormalized(i, value);
    return ok;
}

// Parses a number and accepts it only if it uses up the whole text: "0.5" succeeds, while "0.5 dB"
// and an empty text fail. Item names are not looked up. Except for null text, value is written
// even on failure. strtod follows the C locale's decimal point.
bool YParameterStorageBase::DisplayToYLib(long, const char* text, float& value) const
{
    if (!text)
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    value = float(parsed);
    return end != text && *end == 0;
}

// An itemized parameter gives its item number and a Bool gives 0 or 1; both ignore any procedure.
// Other kinds use the procedure if there is one, and without it the value passes through, so the
// range alone scales nothing. A bad index returns the input too.
float YParameterStorageBase::NormalizedToYLib(long i, float v) const
{
    if (!ValidIndex(i))
        return v;
    const QRP_Storage_Parameter& p = parameterList[size_t(i)];
    if (p.kind == kQRP_ParameterKind_Itemized)
        return float(FloatToItemized(v, GetResolution(i)));
    if (p.kind == kQRP_ParameterKind_Bool)
        return v >= 0.5f ? 1.0f : 0.0f;
    if (p.normalizedToYLibProc)
        return p.normalizedToYLibProc(v, p.yLibMin, p.yLibMax);
    return v;
}

// Inverse of NormalizedToYLib and must be changed with it, since setters use this one and getters
// the other. Plain values of itemized and Bool parameters are truncated, so 2.9 becomes item 2 and
// 0.9 becomes off.
float YParameterStorageBase::YLibToNormalized(long i, float y) const
{
    if (!ValidIndex(i))
        return y;
    const QRP_Storage_Parameter& p = parameterList[size_t(i)];
    if (p.kind == kQRP_ParameterKind_Itemized)
        return ItemizedToFloat(long(std::trunc(y)), GetResolution(i));
    if (p.kind == kQRP_ParameterKind_Bool)
        return std::trunc(y) != 0.0f ? 1.0f : 0.0f;
    if (p.yLibToNormalizedProc)
        return p.yLibToNormalizedProc(y, p.yLibMin, p.yLibMax);
    return y;
}

// Computes the stepped value and returns it; storing it is up to the caller. A bad index returns
// the input without clamping.
float YParameterStorageBase::IncrementNormalizedValue(long i, float value, long steps, float step) const
{
    if (!ValidIndex(i))
        return value;
    const float r = GetResolution(i);
    float result;
    switch (parameterList[size_t(i)].kind) {
    case kQRP_ParameterKind_Itemized:
        // The product is cut to whole items: 3 steps of 0.5 make 1.5 and move one item, while a
        // single step of 0.5 moves none.
        result = ItemizedToFloat(FloatToItemized(value, r) + long(std::trunc(float(steps) * step)), r);
        break;
    case kQRP_ParameterKind_Bool:
        // Only the direction matters: down gives off, up gives on, and 0 steps keeps the value.
        result = steps < 0 ? 0.0f : steps > 0 ? 1.0f : value;
        break;
    default:
        // Starting at 0.5, two steps of size 1 at the default resolution give 0.5 + 2 * 1 * 0.01 =
        // 0.52.
        result = value + float(steps) * step * r;
        break;
    }
    // Unlike the setters, stepping stays within 0..1, so moving past either end stops there.
    if (result < 0.0f)
        result = 0.0f;
    if (result > 1.0f)
        result = 1.0f;
    return result;
}
