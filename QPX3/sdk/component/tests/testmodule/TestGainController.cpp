/*
 * Publishes the gain, mode, bypass and peak parameters and remembers the editor's size. initialize
 * builds the parameter list, which setComponentState later fills from the processor's bytes, while
 * setState and getState carry just the size under a tag of their own. createView passes the stored
 * size to a new editor, and that editor writes any accepted resize back into the same fields.
 */
#include "TestGainController.h"

#include "TestGainEditor.h"

#include <cstring>

namespace testgain {

namespace {
const char16* w(const char16_t* text)
{
    return reinterpret_cast<const char16*>(text);
}
} // namespace

TestGainController::TestGainController()
{
    logEvent("controller created");
}

TestGainController::~TestGainController()
{
    logEvent("controller destroyed");
}

FUnknown* TestGainController::createInstance(void*)
{
    return static_cast<Qpx::IEditController*>(new TestGainController);
}

ResultCode TestGainController::initialize(FUnknown* context)
{
    ResultCode result = EditControllerEx1::initialize(context);
    if (result != resultOk)
        return result;
    addUnit(new Qpx::Unit(w(u"Gain Stage"), 1, Qpx::kRootUnitId));

    auto* gain = new Qpx::RangeParameter(w(u"Gain"), kGainId, w(u"x"), 0.0, 2.0, 1.0, 0, 1, 1);
    gain->setPrecision(2);
    gain->setNormalized(gain->getInfo().defaultNormalizedValue);
    parameters.addParameter(gain);

    // The strings must be appended in the order of the Modes enum, because the index of a string
    // is the mode the processor stores.
    auto* mode = new Qpx::StringListParameter(w(u"Mode"), kModeId, nullptr, 1, 1);
    mode->appendString(w(u"Normal"));
    mode->appendString(w(u"Invert"));
    mode->appendString(w(u"Mute"));
    parameters.addParameter(mode);

    parameters.addParameter(w(u"Bypass"), nullptr, 1, 0.0, 1, kBypassId, Qpx::kRootUnitId);
    // Peak sits in unit 1, the one added above, while Bypass stays in the root unit.
    parameters.addParameter(w(u"Peak"), nullptr, 0, 0.0, 0, kPeakId, 1);
    logEvent("controller initialized");
    return resultOk;
}

ResultCode TestGainController::terminate()
{
    logEvent("controller terminated");
    return EditControllerEx1::terminate();
}

ResultCode TestGainController::receiveText(const char8* text)
{
    logEvent(std::string("controller got: ") + text);
    return resultOk;
}

ResultCode TestGainController::setComponentState(IBStream* stream)
{
    GainState state;
    if (!readGainState(stream, state))
        return resultFalse;
    // Plain state values become normalized ones: a gain of 1.5 gives 0.75, and kInvert (1) gives
    // 0.5, which the processor's apply maps back to 1.
    setParamNormalized(kGainId, state.gain / 2.0);
    setParamNormalized(kModeId, state.mode / 2.0);
    setParamNormalized(kBypassId, state.bypass);
    return resultOk;
}

ResultCode TestGainController::setState(IBStream* stream)
{
    int32 width, height;
    // The reads follow the byte order of getState and stop at the first failure. Width and height
    // must both lie in 1..10000, and the fields are assigned only afterwards, so a rejected stream
    // keeps the old size.
    if (!readTag(stream, kControllerStateTag) || !readInt32(stream, width) || !readInt32(stream, height) ||
        width <= 0 || height <= 0 || width > 10000 || height > 10000)
        return resultFalse;
    editorWidth = width;
    editorHeight = height;
    return resultOk;
}

ResultCode TestGainController::getState(IBStream* stream)
{
    return writeTag(stream, kControllerStateTag) && writeInt32(stream, editorWidth) &&
                   writeInt32(stream, editorHeight)
               ? resultOk
               : resultFalse;
}

IPlugView* TestGainController::createView(const char8* name)
{
    if (!name || std::strcmp(name, "editor") != 0)
        return nullptr;
    ViewRect size{0, 0, editorWidth, editorHeight};
    return new TestGainEditor(this, &size);
}

void TestGainController::editorAttached(Qpx::EditorView*)
{
    logEvent("editor attached");
}

void TestGainController::editorRemoved(Qpx::EditorView*)
{
    logEvent("editor removed");
}

void TestGainController::editorDestroyed(Qpx::EditorView*)
{
    logEvent("editor destroyed");
}

} // namespace testgain
