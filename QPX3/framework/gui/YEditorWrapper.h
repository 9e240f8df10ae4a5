// How an editor reaches its host; the module wrappers and the editor host
// implement it. Every call comes on the host's UI thread.
#pragma once

class YBitmapImp;
class YMatrixMenuImp;
class YTextEditImp;

class YEditorWrapper {
public:
    virtual ~YEditorWrapper() = default;
    virtual bool QRP_SetEffectProperty(long id, const void* data) = 0;
    // Leaves the target unchanged when the property is not answered.
    virtual bool QRP_GetEffectProperty(long id, void* data) = 0;
    // A normalised value (0..1), opening an edit gesture where the host has them.
    virtual void QRP_SetEffectParameter(long index, float value) = 0;
    virtual void QRP_NotifyParameterChange(long index) = 0;
    virtual void QRP_SetSize(long width, long height) = 0;
    virtual void QRP_DoIdleStuff() = 0;
    // New back-end objects; the caller owns them.
    virtual YBitmapImp* QRP_CreateBitmapImp(const char* name) = 0;
    virtual YMatrixMenuImp* QRP_CreateMatrixMenuImp() = 0;
    virtual YTextEditImp* QRP_CreateTextEditImp() = 0;
    // The native view (on Linux the view record of the back-ends), or null.
    virtual void* QRP_GetNSView() = 0;
};
