// The host values of a controller: made through the host classes, attached
// to the controller under a tag, kept under a name, found by tag or name.
#pragma once

#include "stavio/StavioInterfaces.h"

#include <string>
#include <vector>

namespace Ostrel {

// [main thread] all methods.
class PValueContainer {
public:
    PValueContainer(IHostClasses* hostClasses, IPlugController* controller);
    virtual ~PValueContainer();
    PValueContainer(const PValueContainer&) = delete;
    PValueContainer& operator=(const PValueContainer&) = delete;

    // Set before values are added; values added earlier stay unattached.
    void setController(IPlugController* c) { controller = c; }

    // Each returns the value (borrowed; the container holds the reference),
    // or null without host classes or when the host makes nothing.
    IValue* addIntValue(int32 tag, const char8* name, int32 min, int32 max, int32 def, bool flagA = false,
                        bool flagB = false);
    IValue* addOnOffValue(int32 tag, const char8* name, bool def, bool flagA = false);
    IValue* addFloatValue(int32 tag, const char8* name, double min, double max, double def, int32 precision = -1,
                          bool flagA = false, bool flagB = false);
    IValue* addStringValue(int32 tag, const char8* name, const char16* text, bool flagA = false);
    // items: null-terminated; the text is def, else the first item.
    IValue* addStringListValue(int32 tag, const char8* name, const char16* const* items, const char16* def,
                               bool flagA = false);
    static void initFloatValue(IValue* value, double min, double max, double def, int32 precision, bool flagA,
                               bool flagB);

    // Take over the caller's reference.
    void addValue(IValue* value, int32 tag, const char8* name);
    void addExternValue(IValue* value, const char8* name);

    // First match in insertion order; null when none.
    IValue* getValueByTag(int32 tag) const;
    IValue* getValue(const char8* name) const;  // exact, case counts
    void setValueActive(int32 tag, bool active);
    void setValueActive(const char8* name, bool active);

    IValue* getValueByIndex(int32 index) const;
    int32 countValues() const { return int32(entries.size()); }
    int32 getValueName(int32 index, char8* out, size_t size) const;  // 1 copied, 0 none
    void removeAll();

    // Into / from the host default pool under (group, entry name); pool null:
    // the host's. 1 done, 0 without a pool.
    int32 storeValues(const char8* group, IDefaultPool* pool = nullptr);
    int32 loadValues(const char8* group, bool notify, IDefaultPool* pool = nullptr);

private:
    struct Entry {
        IValue* value;
        std::string name;
    };
    IValue* add(const TUID iid, int32 tag, const char8* name);
    void finish(IValue* value, int32 tag, const char8* name);
    IDefaultPool* hostPool(IDefaultPool* given);

    IHostClasses* hostClasses;
    IPlugController* controller;
    std::vector<Entry> entries;
};

} // namespace Ostrel
