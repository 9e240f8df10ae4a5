// Parameter definitions and the parameter storage base.
//
// Effects describe their parameters once in static tables; the storage keeps
// kind, plain ("YLib") range, resolution, texts, conversion procedures,
// items, flags and group of each parameter, and per program the normalised
// values and defaults. Values are stored normalised (0..1) and unclamped.
//
// No locks: the editor reads on the UI thread, the effect and core on the
// host's threads.
#pragma once

#include "framework/model/QRP_Text.h"

#include <vector>

// Parameter kinds.
enum {
    // Also the kind of a newly created entry until SetKind is called. The conversions treat it
    // like Continuous.
    kQRP_ParameterKind_Undefined = -1,
    kQRP_ParameterKind_Continuous = 0,
    // The plain value is the item's index, counted from 0.
    kQRP_ParameterKind_Itemized = 1,
    // The plain value is 0 or 1, and its texts come from items 0 and 1, so it needs an item table
    // to show anything.
    kQRP_ParameterKind_Bool = 2,
};

// Parameter flags.
enum {
    // Each flag is a separate bit, so they can be combined: both together make 0x18. The storage
    // keeps them but never acts on them.
    kQRP_ParameterFlag_NotAutomatable = 0x08,
    kQRP_ParameterFlag_Bypass = 0x10,
};

// Gets the plain value and a buffer of kQRP_TextBufferSize bytes. The size isn't passed, so the
// procedure has to stay within it by itself.
typedef void (*QRP_TextConvProc)(float value, char* text);
// One signature serves both directions; minimum and maximum are the parameter's plain range either
// way.
typedef float (*QRP_ValueConvProc)(float value, float minimum, float maximum);

// The two value procedures should undo each other, otherwise a plain value that is set reads back
// as a different one. Any member may be null: a missing value procedure passes numbers through, a
// missing text procedure shows nothing.
struct QRP_ConvProcTable {
    QRP_TextConvProc textProc;
    QRP_ValueConvProc normalizedToYLibProc;
    QRP_ValueConvProc yLibToNormalizedProc;
};

// One row of an effect's static parameter table. Texts and item names are copied when the row is
// applied, but the procedures are kept as pointers and must stay callable.
struct QRP_ParameterDefine {
    long kind;
    // This range and the resolution below apply only without item names; an item table replaces
    // them with figures taken from its length.
    float yLibMin;
    float yLibMax;
    float resolution;       // 0: the default step 0.01
    const char* name;
    const char* label;
    const QRP_ConvProcTable* convProcTable;
    const char** itemNames; // null-terminated, or null
    long flags;
    long group;             // 0: none
};

// Describes one program. Either pointer may be null, which leaves that part of the bank as it was.
struct QRP_BankDefine {
    const char* name;
    const float* values;    // one plain value per parameter
};

// Tables end with an entry whose id is 0.
struct QRP_ParamGroupDefine {
    long id;
    // Stored as given; nothing checks that a group with this id exists.
    long parentId;
    const char* name;
};

// Wraps the array in a struct because a std::vector can't hold bare arrays as elements.
struct QRP_Storage_ItemBuffer {
    char name[kQRP_TextBufferSize];
};

struct QRP_Storage_Parameter {
    long kind;
    float yLibMin;
    float yLibMax;
    // May be 0 here; read it through GetResolution, which replaces 0 with the default step.
    float resolution;
    char name[kQRP_TextBufferSize];
    char label[kQRP_TextBufferSize];
    QRP_TextConvProc textProc;
    QRP_ValueConvProc normalizedToYLibProc;
    QRP_ValueConvProc yLibToNormalizedProc;
    // The position in this list is the item number, so reordering changes what stored values mean.
    std::vector<QRP_Storage_ItemBuffer> items;
    long flags;
    long group;
};

// Both vectors run parallel to the parameter list: index i means the same parameter in each.
// CreateBuffer keeps the lengths equal.
struct QRP_Storage_Bank {
    char name[kQRP_TextBufferSize];
    std::vector<float> values;        // normalised
    std::vector<float> defaultValues; // normalised
};

struct QRP_Storage_ParamGroup {
    long id;
    long parentId;
    char name[kQRP_TextBufferSize];
};

void InitStorageParameter(QRP_Storage_Parameter& parameter);
void InitStorageBank(QRP_Storage_Bank& bank);

// Keeps one shared set of definitions and a bank of values for each program. Parameters are
// addressed by position, and value access depends on the current program, so a caller that visits
// another program has to select the old one again afterwards. The methods are virtual and call one
// another, so an override of a basic one such as SetNormalizedValue also affects SetYLibValue,
// SetBoolValue and Create.
class YParameterStorageBase {
public:
    typedef std::vector<QRP_Storage_Parameter> ParameterList;
    typedef std::vector<QRP_Storage_Bank> BankList;
    typedef std::vector<float> ValueList;

    YParameterStorageBase();
    virtual ~YParameterStorageBase();

    virtual void Create(const QRP_ParameterDefine* parameters, const QRP_BankDefine* banks, long numPrograms,
                        long numParameters);
    // Can be used without Create to size the storage and then fill it through the single setters.
    virtual void CreateBuffer(long numPrograms, long numParameters);
    virtual void DisposeBuffer();
    virtual void SetBankDefine(const QRP_BankDefine& bank);
    virtual void SetParameterDefine(long index, const QRP_ParameterDefine& define);
    virtual void SetParamGroupDefine(const QRP_ParamGroupDefine* groups);

    virtual void GetParameterList(ParameterList& list) const;
    virtual void GetBankList(BankList& list) const;
    virtual void GetNormalizedValueList(ValueList& list) const;
    virtual void GetNormalizedDefaultValueList(ValueList& list) const;
    virtual bool CompareNormalizedValueList(const ValueList& list) const;
    virtual bool CompareNormalizedDefaultValueList(const ValueList& list) const;
    // The two lists returned by reference here are the live ones, holding every parameter and
    // every program; a rebuild changes them under the caller.
    virtual const ParameterList& ConstGetParameterList() const;
    virtual const BankList& ConstGetBankList() const;
    // With no program these answer an empty list.
    virtual const ValueList& ConstGetNormalizedValueList() const;
    virtual const ValueList& ConstGetNormalizedDefaultValueList() const;

    virtual long GetNumPrograms() const;
    virtual long GetNumParameters() const;
    virtual long GetNumParamGroups() const;
    virtual void GetParamGroupInfo(long index, QRP_Storage_ParamGroup* group) const;

    virtual void SetProgram(long program);
    virtual long GetProgram() const;

    virtual void SetKind(long index, long kind);
    virtual long GetKind(long index) const;

    virtual void SetNormalizedValue(long index, float value);
    virtual void SetNormalizedDefaultValue(long index, float value);
    virtual float GetNormalizedValue(long index) const;
    virtual float GetNormalizedDefaultValue(long index) const;
    virtual void SetYLibValue(long index, float value);
    virtual void SetYLibDefaultValue(long index, float value);
    virtual float GetYLibValue(long index) const;
    virtual float GetYLibDefaultValue(long index) const;
    virtual void SetBoolValue(long index, bool value);
    virtual void SetBoolDefaultValue(long index, bool value);
    virtual bool GetBoolValue(long index) const;
    virtual bool GetBoolDefaultValue(long index) const;
    virtual void SetItemizedValue(long index, long item);
    virtual void SetItemizedDefaultValue(long index, long item);
    virtual long GetItemizedValue(long index) const;
    virtual long GetItemizedDefaultValue(long index) const;

    virtual void SetYLibMinValue(long index, float value);
    virtual void SetYLibMaxValue(long index, float value);
    virtual float GetYLibMinValue(long index) const;
    virtual float GetYLibMaxValue(long index) const;
    virtual void SetResolution(long index, float resolution);
    virtual float GetResolution(long index) const;
    virtual void SetFlags(long index, long flags);
    virtual long GetFlags(long index) const;
    virtual void SetGroupID(long index, long group);
    virtual long GetGroupID(long index) const;

    virtual void SetProgramName(const char* name);
    virtual void SetParameterName(long index, const char* name);
    virtual void SetParameterLabel(long index, const char* label);
    // Text getters: at most length characters, terminator at text[length].
    virtual void GetProgramName(char* text, long length) const;
    virtual void GetParameterName(long index, char* text, long length) const;
    virtual void GetParameterDisplay(long index, char* text, long length) const;
    virtual void GetParameterLabel(long index, char* text, long length) const;

    virtual void SetConvProcTable(long index, const QRP_ConvProcTable& table);
    virtual void SetTextConvProc(long index, QRP_TextConvProc proc);
    virtual void SetNormalizedToYLibConvProc(long index, QRP_ValueConvProc proc);
    virtual void SetYLibToNormalizedConvProc(long index, QRP_ValueConvProc proc);
    virtual void GetConvProcTable(long index, QRP_ConvProcTable& table) const;
    virtual void GetTextConvProc(long index, QRP_TextConvProc* proc) const;
    virtual void GetNormalizedToYLibConvProc(long index, QRP_ValueConvProc* proc) const;
    virtual void GetYLibToNormalizedConvProc(long index, QRP_ValueConvProc* proc) const;

    // Also resets the range and resolution, so call it after those setters and not before.
    virtual void SetItemTable(long index, const char** names);
    virtual void GetItemName(long index, long item, char* text, long length) const;
    virtual long GetNumItems(long index) const;

    virtual void NormalizedToDisplay(long index, float value, char* text, long length) const;
    virtual void YLibToDisplay(long index, float value, char* text, long length) const;
    // Of the display conversions, only the two that parse text report failure; check the result
    // before using value.
    virtual bool DisplayToNormalized(long index, const char* text, float& value) const;
    virtual bool DisplayToYLib(long index, const char* text, float& value) const;
    virtual float NormalizedToYLib(long index, float value) const;
    virtual float YLibToNormalized(long index, float value) const;
    // Doesn't store the result; pass it to SetNormalizedValue to apply it.
    virtual float IncrementNormalizedValue(long index, float value, long steps, float step) const;

protected:
    // Checks against the definitions. The normalised accessors test the bank's own vector instead,
    // since they also need a current program.
    bool ValidIndex(long index) const { return index >= 0 && index < long(parameterList.size()); }
    // The current program's bank; null when the storage has no program.
    QRP_Storage_Bank* CurrentBank();
    const QRP_Storage_Bank* CurrentBank() const;

    // Starts at 0 even when there are no programs, so it is no proof that a bank exists; go
    // through CurrentBank.
    long currentProgram;
    ParameterList parameterList;
    BankList bankList;
    std::vector<QRP_Storage_ParamGroup> groupList;
};
