// The parameters an edit controller describes to the host: the info record,
// the current normalized value (0..1), and the conversions between
// normalized values, plain values and display texts. Module controllers
// derive their own kinds and override the conversions.
#pragma once

#include "sdk/base/containers/tarray.h"
#include "sdk/base/objects/fobject.h"
#include "sdk/base/qpx/ieditcontroller.h"

namespace Ostrel {
namespace Qpx {

class Parameter : public FObject {
public:
    enum { kChangedMessage = 1 };

    Parameter();  // all zero, precision 4
    // Copies the record; the value starts at its default.
    explicit Parameter(const ParameterInfo& info);

    // Clamps v to 0..1; when that changes the value, stores it, tells the
    // dependents (changed(1)) and answers true.
    virtual bool setNormalized(ParamValue v);
    // At most 127 characters: "On"/"Off" for a step count of 1, otherwise
    // the value with precision decimals.
    virtual void toString(ParamValue valueNormalized, String128 text) const;
    // Reads a number (a ',' serves as the decimal point); no clamping.
    virtual bool fromString(const char16* text, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const;
    virtual ParamValue toNormalized(ParamValue plainValue) const;

    const ParameterInfo& getInfo() const { return info; }
    ParameterInfo& getInfo() { return info; }
    ParamValue getNormalized() const { return valueNormalized; }
    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits; }

    QPX_OBJECT_TYPE(Parameter, FObject, "Parameter")

protected:
    ParameterInfo info;
    ParamValue valueNormalized = 0;
    int32 precision = 4;
};

// A plain range min..max; with a step count n > 1 the plain values are the
// integers min .. min + n.
class RangeParameter : public Parameter {
public:
    RangeParameter();  // range 0..1
    RangeParameter(const ParameterInfo& info, ParamValue min, ParamValue max);
    // The value stays 0 (not the default).
    RangeParameter(const char16* title, ParamID tag, const char16* units = nullptr, ParamValue minPlain = 0.,
                   ParamValue maxPlain = 1., ParamValue defaultValuePlain = 0., int32 stepCount = 0,
                   int32 flags = 0, int32 unitId = 0);

    virtual ParamValue getMin() const { return minPlain; }
    virtual void setMin(ParamValue value) { minPlain = value; }
    virtual ParamValue getMax() const { return maxPlain; }
    virtual void setMax(ParamValue value) { maxPlain = value; }

    // Stepped: the integer plain value; otherwise as Parameter of the plain value.
    void toString(ParamValue valueNormalized, String128 text) const override;
    // Stepped: an integer, not clamped; otherwise a number clamped to the range.
    bool fromString(const char16* text, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    QPX_OBJECT_TYPE(RangeParameter, Parameter, "RangeParameter")

protected:
    ParamValue minPlain = 0;
    ParamValue maxPlain = 1;
};

// A list of texts; the plain value is the index of a text.
class StringListParameter : public Parameter {
public:
    // Each appended text adds one to the record's step count.
    explicit StringListParameter(const ParameterInfo& info);
    // Step count -1 until texts are appended.
    StringListParameter(const char16* title, ParamID tag, const char16* units = nullptr, int32 flags = 0,
                        int32 unitId = 0);
    ~StringListParameter() override;

    virtual void appendString(const char16* text);

    // The text at the index (empty outside the list).
    void toString(ParamValue valueNormalized, String128 text) const override;
    // The first text equal to the given one (exact).
    bool fromString(const char16* text, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

    int32 getStringCount() const { return strings.total(); }

    QPX_OBJECT_TYPE(StringListParameter, Parameter, "StringListParameter")

protected:
    TArray<char16*> strings{0, 10};
};

// Copies at most 127 units of a terminated text and a terminator (null: empty).
void copyString128(String128 out, const char16* text);

} // namespace Qpx
} // namespace Ostrel
