// The document's constructors and destructor: binding the parameter memory
// and making the services the document owns (mute/solo, the two effect
// managers, the scene memory). They live above the folders of those
// services, which themselves work on the document.
#include "SetupData.h"

#include "EffectManager.h"
#include "MasterEffectManager.h"
#include "MuteSolo.h"
#include "SceneMemory.h"

SetupData::SetupData(QObject* parent) : QObject(parent)
{
    IUnknown* instance = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    bind(instance);
    if (instance)
        instance->Release();
}

SetupData::SetupData(QObject* parent, IUnknown* instance) : QObject(parent) { bind(instance); }

void SetupData::bind(IUnknown* instance)
{
    if (!instance) {
        bindState_ = BIND_NO_LIBRARY;
        return;
    }
    IZQMemAPI* mem = nullptr;
    if (instance->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), reinterpret_cast<LPVOID*>(&mem)) < 0 || !mem) {
        bindState_ = BIND_NO_MEMAPI;
        return;
    }
    memApi_ = mem;
    memApi_->Create();
    IModelService* service = nullptr;
    if (memApi_->QueryInterface(IID_IModelService.toCFUUIDBytes(), reinterpret_cast<LPVOID*>(&service)) < 0 ||
        !service) {
        bindState_ = BIND_NO_MODEL_SERVICE;
        return;
    }
    modelService_ = service;
    muteSolo_ = new MuteSolo(this);
    effectManager_ = new EffectManager(this, SMD_FX_TYPE_CHANNEL_STRIP);
    masterEffectManager_ = new MasterEffectManager(this);
    sceneMemory_ = new SceneMemory(this, muteSolo_);
    connect(sceneMemory_, &SceneMemory::sceneRecall, muteSolo_, &MuteSolo::slotSceneRecall);
    bindState_ = BIND_OK;
}

namespace {

// Deletes an owned object, its pointer cleared first.
template <class T>
void deleteOwned(T*& owned)
{
    T* old = owned;
    owned = nullptr;
    delete old;
}

template <class T>
void releaseHeld(T*& held)
{
    if (held)
        held->Release();
    held = nullptr;
}

}  // namespace

SetupData::~SetupData()
{
    deleteOwned(muteSolo_);
    deleteOwned(effectManager_);
    deleteOwned(masterEffectManager_);
    deleteOwned(sceneMemory_);
    releaseHeld(modelService_);
    releaseHeld(memApi_);
}
