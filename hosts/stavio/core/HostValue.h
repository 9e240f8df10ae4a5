// A host value: integer, on/off, float, text or text list, or matrix. Set
// with notify, it tells its controller (parameterChanged with its tag); the
// controls that show it follow every change through listeners.
#pragma once

#include "Text.h"
#include "stavio/igui.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace stavio {

using namespace Ostrel;

// [main thread] all methods.
class HostValue final : public IValue2,
                  public IFloatValue,
                  public IStringList,
                  public IMatrix,
                  public IStringRepresentationTarget {
public:
    // EditEnded: the last endEdit of an edit (its controller has been told).
    enum class Change { Value, Active, Items, Rows, Row, EditEnded };
    using Listener = std::function<void(HostValue&, Change, int32 row)>;

    explicit HostValue(int32 kind);
    // The interface id a host classes request names the kind; null for others.
    static HostValue* createForInterface(const TUID _iid);

    // IValue
    ResultCode setName(const char8* name) override;
    const char8* getName() override { return name.c_str(); }
    int32 getInt() override;
    ResultCode setIntNotify(int32 value) override { return setInt(value, true); }
    int32 getMinInt() override { return minInt; }
    int32 getMaxInt() override;
    ResultCode attach(IPlugController* controller, int32 tag) override;
    int32 getKind() override { return kind; }
    int32 getTag() override { return tag; }
    bool isActive() override { return active; }
    ResultCode setActive(bool state) override;
    ResultCode beginEdit() override;
    ResultCode endEdit() override;
    bool isEditing() override { return editing > 0; }
    ResultCode getText(char16* text, int32* length) override;
    ResultCode setText(const char16* text, bool notify) override;
    ResultCode setInt(int32 value, bool notify) override;
    ResultCode setMinInt(int32 value) override;
    ResultCode setMaxInt(int32 value) override;
    double getFloat() override;
    ResultCode setFloat(double value, bool notify) override;
    double getMinFloat() override { return minFloat; }
    double getMaxFloat() override { return maxFloat; }
    ResultCode setMinFloat(double value) override;
    ResultCode setMaxFloat(double value) override;
    double getNormalized() override;
    ResultCode setNormalized(double value, bool notify) override;
    // IValue2
    double getDefault() override { return defaultValue; }
    ResultCode resetToDefault() override;
    ResultCode setDefault(double value) override;
    bool getFlag(int32 bit) override { return (flags & bit) != 0; }
    int32 getFlags() override { return flags; }
    ResultCode setFlag(int32 bit, bool state) override;
    // IFloatValue
    ResultCode setPrecision(int32 digits) override;
    int32 getPrecision() override { return precision; }
    // IStringList
    int32 countItems() override { return int32(items.size()); }
    ResultCode setItems(const char16* const* list) override;
    const char16* getItem(int32 index) override;
    ResultCode addItem(const char16* item) override;
    ResultCode removeAllItems() override;
    // IMatrix
    ResultCode setDefinition(IMatrixDef* def) override;
    ResultCode setRowCount(int32 rows) override;
    int32 getRowCount() override { return rows; }
    ResultCode selectRow(int32 row, bool state) override;
    bool isRowSelected(int32 row) override { return selected.count(row) != 0; }
    ResultCode redrawRow(int32 row) override;
    IMatrixDef* getDefinition() override { return definition; }
    // IStringRepresentationTarget
    ResultCode setStringRepresentation(IValueStringRepresentation* rep) override;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // The value as text (the representation's, when one is set): list item,
    // number with the precision, or the text.
    std::string displayText();
    // A user's entry: a list item, a number, or text through the
    // representation; false (value unchanged) when it does not parse.
    bool enterText(const std::string& utf8);
    IPlugController* getController() const { return controller; }

    int addListener(Listener l);
    void removeListener(int id);

private:
    ~HostValue();
    void changed(bool notify);
    void tell(Change c, int32 row = 0);
    // The low end of the whole-number range; a list starts at item 0.
    int32 lowInt() const { return kind == kValueText ? 0 : minInt; }

    int32 refCount = 1;
    int32 kind;
    std::string name;
    IPlugController* controller = nullptr;  // borrowed: the controller owns its values
    int32 tag = 0;
    bool active = true;
    int editing = 0;
    int32 intValue = 0;
    int32 minInt = 0;
    int32 maxInt = 0x7FFFFFFF;
    double floatValue = 0;
    double minFloat = 0;
    double maxFloat = 1;
    int32 precision = 2;
    Text16 text;
    std::vector<Text16> items;
    double defaultValue = 0;
    int32 flags = 0;
    int32 rows = 0;
    std::set<int32> selected;
    IMatrixDef* definition = nullptr;
    IValueStringRepresentation* representation = nullptr;
    std::vector<std::pair<int, Listener>> listeners;
    int nextListener = 1;
    int notifying = 0;
};

// The host's IString, for string representations.
// [main thread] all methods.
class HostString : public IString {
public:
    HostString() = default;
    void setText8(const char8* t) override { text = toText16(t ? t : ""); }
    void setText16(const char16* t) override { text = copy16(t); }
    const char8* getText8() override { utf8 = toUtf8(text); return utf8.c_str(); }
    const char16* getText16() override { return text.c_str(); }
    void take(void* s, bool isWide) override;
    bool isWideString() const override { return true; }
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; }  // lives on the stack of its user
    uint32 release() override { return 1; }

    Text16 text;

private:
    std::string utf8;
};

} // namespace stavio
