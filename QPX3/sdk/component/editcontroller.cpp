/*
 * Stands between the host and a plug-in's parameters. Calls from the host look up a Parameter and
 * let it convert, format or store the value; edits by the user go the other way, through the
 * component handler the host has set. The two paths are separate: performEdit only informs the
 * host, and setParamNormalized only changes the stored value. Group edits, the dirty flag and
 * editor requests need the handler's optional second interface.
 */
#include "sdk/component/editcontroller.h"

#include <cstring>

namespace Ostrel {
namespace Qpx {

// Static, so a mode set through one controller is seen by the others in the module.
int32 EditController::hostKnobMode = kCircularMode;

ResultCode EditController::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IEditController>(_iid, obj, this) || queryInterfaceAs<IEditController2>(_iid, obj, this))
        return resultOk;
    return ComponentBase::queryInterface(_iid, obj);
}

ResultCode EditController::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

ResultCode EditController::terminate()
{
    // After this, lookups by id or index find no parameter, and the value methods fall back to
    // their answers for an unknown id.
    parameters.removeAll();
    if (componentHandler) {
        componentHandler->release();
        componentHandler = nullptr;
    }
    if (componentHandler2) {
        componentHandler2->release();
        componentHandler2 = nullptr;
    }
    return ComponentBase::terminate();
}

ResultCode EditController::setComponentState(IBStream*)
{
    return notImplemented;
}

ResultCode EditController::setState(IBStream*)
{
    return notImplemented;
}

ResultCode EditController::getState(IBStream*)
{
    return notImplemented;
}

int32 EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

ResultCode EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // Goes by position in the container and so bypasses getParameterObject; an override of that
    // method does not affect this one.
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (!p)
        return resultFalse;
    info = p->getInfo();
    return resultOk;
}

ResultCode EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string)
{
    Parameter* p = getParameterObject(id);
    // The caller provides the buffer; its size is not passed on, so it must be large enough for
    // whatever toString writes.
    if (!p || !string)
        return resultFalse;
    p->toString(valueNormalized, string);
    return resultOk;
}

ResultCode EditController::getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized)
{
    Parameter* p = getParameterObject(id);
    if (!p || !p->fromString(string, valueNormalized))
        return resultFalse;
    return resultOk;
}

ParamValue EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    Parameter* p = getParameterObject(id);
    // The fallback is the input itself: 0.25 for an unknown id comes back as 0.25, with nothing to
    // tell the caller that the lookup failed.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    Parameter* p = getParameterObject(id);
    return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID id)
{
    Parameter* p = getParameterObject(id);
    return p ? p->getNormalized() : 0.0;
}

ResultCode EditController::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* p = getParameterObject(id);
    if (!p)
        return resultFalse;
    // The component handler is not called, so a value set by the host is not reported back to it
    // as an edit.
    p->setNormalized(value);
    return resultOk;
}

ResultCode EditController::setComponentHandler(IComponentHandler* handler)
{
    // Setting the same handler again keeps both references as they are. Without this check, the
    // release below could destroy the handler before addRef is reached.
    if (handler == componentHandler)
        return resultOk;
    if (componentHandler)
        componentHandler->release();
    componentHandler = handler;
    if (componentHandler)
        componentHandler->addRef();
    // The second interface was obtained from the previous handler, so it is dropped even when the
    // new handler is null or does not offer one.
    if (componentHandler2) {
        componentHandler2->release();
        componentHandler2 = nullptr;
    }
    if (componentHandler) {
        void* obj = nullptr;
        // queryInterface hands over a reference with the pointer, so no addRef follows; it is
        // released in terminate or at the next change of handler.
        if (componentHandler->queryInterface(IComponentHandler2::iid, &obj) == resultOk)
            componentHandler2 = static_cast<IComponentHandler2*>(obj);
    }
    return resultOk;
}

IPlugView* EditController::createView(const char8*)
{
    return nullptr;
}

ResultCode EditController::setKnobMode(int32 mode)
{
    hostKnobMode = mode;
    return resultOk;
}

ResultCode EditController::openHelp(bool)
{
    return resultFalse;
}

ResultCode EditController::openAboutBox(bool)
{
    return resultFalse;
}

ResultCode EditController::beginEdit(ParamID id)
{
    // Only forwards the call. The caller has to keep the order beginEdit, performEdit, endEdit, as
    // no state is tracked here.
    return componentHandler ? componentHandler->beginEdit(id) : resultFalse;
}

ResultCode EditController::performEdit(ParamID id, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(id, valueNormalized) : resultFalse;
}

ResultCode EditController::endEdit(ParamID id)
{
    return componentHandler ? componentHandler->endEdit(id) : resultFalse;
}

ResultCode EditController::startGroupEdit()
{
    // Answers notImplemented where beginEdit gives resultFalse, so a caller can tell missing group
    // support from a refusal.
    return componentHandler2 ? componentHandler2->startGroupEdit() : notImplemented;
}

ResultCode EditController::finishGroupEdit()
{
    return componentHandler2 ? componentHandler2->finishGroupEdit() : notImplemented;
}

void EditController::editorDestroyed(EditorView*) {}

void EditController::editorAttached(EditorView*) {}

void EditController::editorRemoved(EditorView*) {}

Parameter* EditController::getParameterObject(ParamID id)
{
    // Virtual, so a subclass that overrides it redirects the value, text and by-tag lookups
    // together.
    return parameters.getParameter(id);
}

ResultCode EditController::getParameterInfoByTag(ParamID id, ParameterInfo& info)
{
    Parameter* p = getParameterObject(id);
    if (!p)
        return resultFalse;
    info = p->getInfo();
    return resultOk;
}

ResultCode EditController::setDirty(bool state)
{
    // The state is not stored here; without a second handler it is lost.
    return componentHandler2 ? componentHandler2->setDirty(state) : notImplemented;
}

ResultCode EditController::requestOpenEditor(const char8* name)
{
    return componentHandler2 ? componentHandler2->requestOpenEditor(name) : notImplemented;
}

} // namespace Qpx
} // namespace Ostrel
