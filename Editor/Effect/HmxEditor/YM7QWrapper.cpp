/*
 * Connects an effect and its GUI editor, passing property calls from each to the other and
 * answering false while the other is absent. A parameter change from the editor goes to the host
 * as a device address and whole number, or straight to the effect when it has no address. Both
 * objects are disposed of here, and the editor's requests for bitmaps, menus and text fields get
 * Qt objects.
 */
#include "YM7QWrapper.h"

#include "HmxEditor.h"
#include "YM7QCanvasImp.h"
#include "YM7QMenuImps.h"
#include "HmxDeviceStorage.h"

#include <cmath>
#include <cstring>

YM7QWrapper::~YM7QWrapper()
{
    // The editor goes first: while closing it may still call back for the effect or the storage.
    // The storage belongs to the effect, so its pointer is dropped last without a delete.
    SetGuiEditor(nullptr);
    SetEffect(nullptr);
    SetParameterStorage(nullptr);
}

void YM7QWrapper::SetEffect(YEffect* effect)
{
    if (effect == mEffect)
        return;
    if (mEffect) {
        mEffect->DoDispose();
        delete mEffect;
    }
    mEffect = effect;
}

void YM7QWrapper::SetGuiEditor(YGuiEditor* editor)
{
    if (editor == mEditor)
        return;
    if (mEditor) {
        mEditor->DoClose();
        delete mEditor;
    }
    mEditor = editor;
}

bool YM7QWrapper::QRP_SetEditorProperty(long id, const void* data)
{
    return mEditor ? mEditor->SetEditorProperty(id, data) : false;
}

bool YM7QWrapper::QRP_GetEditorProperty(long id, void* data)
{
    return mEditor ? mEditor->GetEditorProperty(id, data) : false;
}

long YM7QWrapper::QRP_GetTimeInfo(QRP_TimeInfo& info)
{
    std::memset(&info, 0, sizeof info);
    info.flags = 2;  // playing
    return 0;
}

bool YM7QWrapper::QRP_SetEffectProperty(long id, const void* data)
{
    return mEffect ? mEffect->SetEffectProperty(id, data) : false;
}

bool YM7QWrapper::QRP_GetEffectProperty(long id, void* data)
{
    return mEffect ? mEffect->GetEffectProperty(id, data) : false;
}

void YM7QWrapper::QRP_SetEffectParameter(long index, float value)
{
    if (!mStorage)
        return;
    const int address = mStorage->QRPIndexToM7QAddress(index);
    if (address == -1) {
        // No device counterpart (the bypass): the effect only.
        if (mEffect)
            mEffect->DoSetParameter(index, value);
        return;
    }
    // Adding 0.5 before the cut to int rounds to nearest: 12.6 becomes 13.1 and then 13. A value
    // of -3 or a NaN ends as 0.
    const double ylib = double(mStorage->Storage()->NormalizedToYLib(index, value)) + 0.5;
    // Device values are never negative.
    const int deviceValue = std::isfinite(ylib) && ylib > 0 ? int(ylib) : 0;
    if (mHost)
        mHost->parameterNotifier(address, deviceValue);
}

YBitmapImp* YM7QWrapper::QRP_CreateBitmapImp(const char* name)
{
    const char* path = mStorage ? mStorage->QRPResourceNameToM7QPixmapName(name) : nullptr;
    if (!path)
        return nullptr;
    return new YM7QBitmapImp(name, path);
}

YMatrixMenuImp* YM7QWrapper::QRP_CreateMatrixMenuImp() { return new YM7QMatrixMenuImp; }

YTextEditImp* YM7QWrapper::QRP_CreateTextEditImp() { return new YM7QTextEditImp; }
