// The library's own meter and status observers: the message decoders and
// the USB observers report through them, and they fan out to the clients'
// observers registered with the model service. They count their own
// references and reach the model service through a plain pointer: a
// reference to it would keep the whole parameter memory alive.
#pragma once

#include "ComponentObject.h"
#include "ModelService.h"

class ModelService;

class MeterObserver : public ComponentObject<IMeterObserver> {
public:
    explicit MeterObserver(ModelService* owner)
        : ComponentObject<IMeterObserver>(nullptr, IID_IUnknown, false, IID_IMeterObserver), owner_(owner)
    {
    }
    // [receive thread] E_FAIL without an owner.
    HRESULT Update(const unsigned int* values, unsigned int count) override;

private:
    ModelService* owner_;
};

class StatusObserver : public ComponentObject<IStatusObserver> {
public:
    explicit StatusObserver(ModelService* owner)
        : ComponentObject<IStatusObserver>(nullptr, IID_IUnknown, false, IID_IStatusObserver), owner_(owner)
    {
    }
    // [receive thread or driver callback thread] E_FAIL without an owner.
    HRESULT Notify(STATUS_TYPE type, const void* data, unsigned int length) override;

private:
    ModelService* owner_;
};
