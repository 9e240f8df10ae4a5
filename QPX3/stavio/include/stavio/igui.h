// Values, controllers, windows and GUI descriptions of the Stavio host, and
// its component factory. A GUI description names windows, dialogs and view
// templates whose controls are bound by name to values that a controller
// (IPlugController) hands out; value changes reach the controller under the
// tag the value was attached with.
#pragma once

#include "sdk/base/strings/istring.h"

#include "CFPlugIn.h"

namespace Ostrel {

DECLARE_CLASS_IID(IValue, 0xA241D421, 0x2B4B41B1, 0x9848C707, 0x9ED35037)
DECLARE_CLASS_IID(IValue2, 0x12EC60ED, 0x22FD416B, 0x829B222E, 0x22642943)
DECLARE_CLASS_IID(IHostIntValue, 0x2CBC753B, 0x993D46F8, 0xB75EB504, 0x71A50C5C)
DECLARE_CLASS_IID(IHostOnOffValue, 0x2D79F237, 0x9ADE4DBF, 0xBCEB8B79, 0x86691E8A)
DECLARE_CLASS_IID(IHostFloatValue, 0xB5FCE358, 0x1160421E, 0x8F7D77BD, 0x0C1FC2E5)
DECLARE_CLASS_IID(IHostStringValue, 0x09222BB8, 0x68244F9B, 0xA2CB201E, 0x536218C5)
DECLARE_CLASS_IID(IHostStringListValue, 0x61088386, 0xE57A45F3, 0xB3703563, 0xBEA9791B)
DECLARE_CLASS_IID(IMatrixValue, 0x93785AB6, 0x83F24368, 0x980F3A18, 0xC7E54224)
DECLARE_CLASS_IID(IFloatValue, 0x4922F38F, 0xF42C48A8, 0x98EDAEC0, 0x761B2B24)
DECLARE_CLASS_IID(IStringList, 0x031F4C36, 0x893F4C25, 0xAB78E70B, 0x70E6F0C5)
DECLARE_CLASS_IID(IMatrix, 0x8FE3A2C2, 0x28E54873, 0x8C42D587, 0xD395E6DF)
DECLARE_CLASS_IID(IMatrixDef, 0x7907E2E6, 0x02B6477F, 0xB7D241E9, 0x653A292E)
DECLARE_CLASS_IID(IValueStringRepresentation, 0xBE31D2A9, 0x2CEC4BAC, 0x8C7547F7, 0x0E919CC8)
DECLARE_CLASS_IID(IStringRepresentationTarget, 0x2A4EACB2, 0x44A84A09, 0x9C8CBF58, 0xAF50AD9F)
DECLARE_CLASS_IID(IPlugController, 0x890FFBD4, 0xB14345E9, 0xABE14ED6, 0x2165A2CE)
DECLARE_CLASS_IID(IPlugController2, 0x4482AE80, 0x9EE34B2A, 0xA3D9E22B, 0x656B2D48)
DECLARE_CLASS_IID(IPlugController3, 0x65016DC2, 0x0F204273, 0x9B132383, 0xDBEB101E)
DECLARE_CLASS_IID(IWindow, 0x22287279, 0x3C6144CC, 0xAA15CC9F, 0x69C29B0D)
DECLARE_CLASS_IID(IGuiDescription, 0x83424C65, 0xEFD34800, 0xBD108C37, 0x0499F9D4)
DECLARE_CLASS_IID(IViewBuilder, 0x4409C2F1, 0xB2364FC7, 0x8254FC6F, 0x71D15C95)

class IPlugController;

// Kinds of values (IValue::getKind).
enum ValueKind : int32 {
    kValueInt = 0,
    kValueOnOff = 1,
    kValueFloat = 2,
    kValueText = 3,   // also text lists: their integer is the selected index
    kValueMatrix = 4,
};

// A host value. Setters with notify report the change to the attached
// controller (parameterChanged with the tag) and to the controls that show it.
// [main thread] all methods.
class IValue : public FUnknown {
public:
    virtual ResultCode setName(const char8* name) = 0;  // 3
    virtual const char8* getName() = 0;                 // 4
    virtual int32 getInt() = 0;                         // 5: integer, on/off state or list index
    virtual ResultCode setIntNotify(int32 value) = 0;   // 6: setInt with notify
    virtual int32 getMinInt() = 0;                      // 7
    virtual int32 getMaxInt() = 0;                      // 8
    virtual ResultCode attach(IPlugController* controller, int32 tag) = 0;  // 9, null detaches
    virtual int32 getKind() = 0;                        // 10
    virtual int32 getTag() = 0;                         // 11
    virtual bool isActive() = 0;                        // 12
    virtual ResultCode setActive(bool active) = 0;      // 13
    virtual ResultCode beginEdit() = 0;                 // 14
    virtual ResultCode endEdit() = 0;                   // 15
    virtual bool isEditing() = 0;                       // 16
    // 17: the text into text (length in units, terminator included, in
    // length); a null text gives the needed length.
    virtual ResultCode getText(char16* text, int32* length) = 0;
    virtual ResultCode setText(const char16* text, bool notify) = 0;  // 18
    virtual ResultCode setInt(int32 value, bool notify) = 0;          // 19
    virtual ResultCode setMinInt(int32 value) = 0;                    // 20
    virtual ResultCode setMaxInt(int32 value) = 0;                    // 21
    virtual double getFloat() = 0;                                    // 22
    virtual ResultCode setFloat(double value, bool notify) = 0;       // 23
    virtual double getMinFloat() = 0;                                 // 24
    virtual double getMaxFloat() = 0;                                 // 25
    virtual ResultCode setMinFloat(double value) = 0;                 // 26
    virtual ResultCode setMaxFloat(double value) = 0;                 // 27
    virtual double getNormalized() = 0;                               // 28
    virtual ResultCode setNormalized(double value, bool notify) = 0;  // 29
    QPX_INTERFACE_IID(IValue)
};

// Controllers hand values out as parameters.
typedef IValue IParameter;

// [main thread] all methods.
class IValue2 : public IValue {
public:
    virtual double getDefault() = 0;                  // 30
    virtual ResultCode resetToDefault() = 0;          // 31, with notify
    virtual ResultCode setDefault(double value) = 0;  // 32
    virtual bool getFlag(int32 bit) = 0;              // 33
    virtual int32 getFlags() = 0;                     // 34
    virtual ResultCode setFlag(int32 bit, bool state) = 0;  // 35
    QPX_INTERFACE_IID(IValue2)
};

// What the host classes hand out for these ids are IValue2 objects.
class IHostIntValue : public IValue2 { public: QPX_INTERFACE_IID(IHostIntValue) };
class IHostOnOffValue : public IValue2 { public: QPX_INTERFACE_IID(IHostOnOffValue) };
class IHostFloatValue : public IValue2 { public: QPX_INTERFACE_IID(IHostFloatValue) };
class IHostStringValue : public IValue2 { public: QPX_INTERFACE_IID(IHostStringValue) };
class IHostStringListValue : public IValue2 { public: QPX_INTERFACE_IID(IHostStringListValue) };
class IMatrixValue : public IValue2 { public: QPX_INTERFACE_IID(IMatrixValue) };

// [main thread] all methods.
class IFloatValue : public FUnknown {
public:
    virtual ResultCode setPrecision(int32 digits) = 0;  // 3
    virtual int32 getPrecision() = 0;                   // 4
    QPX_INTERFACE_IID(IFloatValue)
};

// The items of a text list (a value of kind kValueText with items).
// [main thread] all methods.
class IStringList : public FUnknown {
public:
    virtual int32 countItems() = 0;                              // 3
    virtual ResultCode setItems(const char16* const* items) = 0;  // 4, null-terminated, copied
    virtual const char16* getItem(int32 index) = 0;              // 5, null outside
    virtual ResultCode addItem(const char16* item) = 0;          // 6
    virtual ResultCode removeAllItems() = 0;                     // 7
    QPX_INTERFACE_IID(IStringList)
};

// Turns a value into text and back, in place of the host's own texts.
// [main thread] all methods.
class IValueStringRepresentation : public FUnknown {
public:
    virtual ResultCode toString(IValue* value, IString& text) = 0;          // 3
    virtual ResultCode fromString(IValue* value, const char16* text) = 0;   // 4
    QPX_INTERFACE_IID(IValueStringRepresentation)
};

// [main thread] all methods.
class IStringRepresentationTarget : public FUnknown {
public:
    // 3: the value keeps a reference; null goes back to the host's texts.
    virtual ResultCode setStringRepresentation(IValueStringRepresentation* rep) = 0;
    QPX_INTERFACE_IID(IStringRepresentationTarget)
};

// Rows of a matrix control, supplied by the extension. Keys are "name",
// "value" (texts) and "state" (a switch).
// [main thread] all methods.
class IMatrixDef : public FUnknown {
public:
    virtual ResultCode getString(int32 row, const char8* key, const char16** text) = 0;  // 3
    virtual ResultCode setString(int32 row, const char8* key, const char16* text) = 0;   // 4
    virtual ResultCode getState(int32 row, const char8* key, bool* state) = 0;           // 5
    virtual ResultCode setState(int32 row, const char8* key, bool state) = 0;            // 6
    QPX_INTERFACE_IID(IMatrixDef)
};

// The matrix side of a matrix value.
// [main thread] all methods.
class IMatrix : public FUnknown {
public:
    virtual ResultCode setDefinition(IMatrixDef* def) = 0;  // 3, one reference kept
    virtual ResultCode setRowCount(int32 rows) = 0;         // 4
    virtual int32 getRowCount() = 0;                        // 5
    virtual ResultCode selectRow(int32 row, bool state) = 0;  // 6
    virtual bool isRowSelected(int32 row) = 0;              // 7
    virtual ResultCode redrawRow(int32 row) = 0;            // 8
    virtual IMatrixDef* getDefinition() = 0;                // 9, borrowed
    QPX_INTERFACE_IID(IMatrix)
};

// Implemented by extensions: the values of a window and its reactions.
// [main thread] all methods.
class IPlugController : public FUnknown {
public:
    virtual ResultCode getParameter(const char8* name, IParameter** value) = 0;  // 3, 1 = none; borrowed
    virtual ResultCode parameterChanged(IParameter* value, int32 tag) = 0;       // 4
    QPX_INTERFACE_IID(IPlugController)
};

// [main thread] all methods.
class IPlugController2 : public FUnknown {
public:
    virtual ResultCode testCondition(const char8* name) = 0;  // 3, 0 = true
    QPX_INTERFACE_IID(IPlugController2)
};

// [main thread] all methods.
class IPlugController3 : public FUnknown {
public:
    // 3: a sub-view's controller by name (lent, no reference); 1 = none.
    virtual ResultCode lookupSubController(const char8* name, IPlugController** controller) = 0;
    QPX_INTERFACE_IID(IPlugController3)
};

class IWindow;

// Implemented by extensions; no reference counting. Called when the user
// closed the window (not for IWindow::close).
// [main thread] all methods.
class ICloseWindowNotification {
public:
    virtual void windowClosed(IWindow* window) = 0;  // 0
};

// [main thread] all methods.
class IWindow : public FUnknown {
public:
    virtual ResultCode open() = 0;                 // 3, shows it
    virtual bool isOpen() = 0;                     // 4
    virtual ResultCode close(bool force) = 0;      // 5
    virtual bool isFront() = 0;                    // 6
    virtual ResultCode toFront() = 0;              // 7
    virtual const char16* getTitle() = 0;          // 8
    virtual ResultCode setTitle(const char16* title) = 0;  // 9
    // 10: closes it and forgets controller and notification; the caller
    // still releases its reference.
    virtual ResultCode dispose() = 0;
    virtual IPlugController* getController() = 0;  // 11, borrowed
    virtual ResultCode setCloseNotification(ICloseWindowNotification* n) = 0;  // 12
    QPX_INTERFACE_IID(IWindow)
};

// [main thread] all methods.
class IGuiDescription : public FUnknown {
public:
    // 3: a window of the description, bound to controller; not yet shown.
    virtual ResultCode createWindow(const char8* name, IPlugController* controller, IWindow** window) = 0;
    // 4: reads a description file from the module's resources; 0 = read.
    virtual ResultCode loadDescription(CFBundleRef module, const char16* file) = 0;
    virtual ResultCode loadDescriptionText(const char8* text) = 0;  // 5
    virtual bool hasEntry(const char8* name) = 0;                   // 6
    // 7: runs a modal dialog; 0 = confirmed, 1 = cancelled, other = failed.
    virtual ResultCode runDialog(const char8* name, IPlugController* controller) = 0;
    // 8: builds the view of a template for embedding; 0 when built.
    virtual ResultCode buildView(const char8* templateName, IPlugController* controller, FUnknown** view) = 0;
    QPX_INTERFACE_IID(IGuiDescription)
};

// Implemented by controllers that supply views of their own by name.
// [main thread] all methods.
class IViewBuilder : public FUnknown {
public:
    virtual ResultCode createView(const char8* name, void* rect, FUnknown** view) = 0;  // 3, 1 = none
    QPX_INTERFACE_IID(IViewBuilder)
};

// The host's factory of module classes across every loaded module.
// [main thread] all methods.
class IComponentFactory : public FUnknown {
public:
    // 3: an instance of class cid, asked for _iid.
    virtual ResultCode createInstance(const TUID cid, const TUID _iid, void** obj) = 0;
    virtual int32 countModules() = 0;  // 4
    // 5: an instance selected by an attribute: "UID" with the class id's 32
    // hex digits, or "Name" with the class name; null when none.
    virtual FUnknown* createObject(const char8* attributeName, const char8* attributeValue) = 0;
    virtual ResultCode releaseObject(FUnknown* object) = 0;  // 6: hands it back
    QPX_INTERFACE_IID(IComponentFactory)
};

} // namespace Ostrel
