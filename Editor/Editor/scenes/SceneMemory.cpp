#include "SceneMemory.h"

#include "MemAPI.h"
#include "ModelService.h"
#include "MuteSolo.h"
#include "MySettings.h"
#include "SetupData.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <memory>

using namespace NS_SceneMemory;

namespace {

// A block the shell made with array new, as bytes of our own.
QByteArray takeBlock(unsigned char* block, int size)
{
    std::unique_ptr<unsigned char[]> owned(block);
    return owned ? QByteArray(reinterpret_cast<const char*>(owned.get()), size) : QByteArray();
}

const unsigned char* bytes(const QByteArray& block) { return reinterpret_cast<const unsigned char*>(block.constData()); }

const SceneMemory::SceneData& noScene()
{
    static const SceneMemory::SceneData empty;
    return empty;
}

}  // namespace

SceneMemory::SceneMemory(SetupData* doc, MuteSolo* muteSolo)
    : QObject(nullptr),
      doc_(doc),
      muteSolo_(muteSolo),
      scenes_(emptySceneList()),
      importScenes_(emptySceneList()),
      pending_(kSceneCount)
{
    // Without the service the scenes still work; only the device is not
    // asked to store.
    if (IZQMemAPI* mem = memApi()) {
        IModelService* service = nullptr;
        if (mem->QueryInterface(IID_IModelService.toCFUUIDBytes(), reinterpret_cast<LPVOID*>(&service)) >= 0)
            service_ = service;
    }
    QByteArray initial;
    if (takeImage(initial)) {
        SceneData& slot = scenes_[0];
        slot.name = QString::fromLatin1(PRESET_ITEM_TEXT);
        slot.data = initial;
        slot.io = 0;
        slot.doDevazPatch = 0;
        slot.extFx = 0;
    }
}

SceneMemory::~SceneMemory()
{
    clearSceneData(false);
    clearSceneData(true);
    if (service_)
        service_->Release();
}

IZQMemAPI* SceneMemory::memApi() const { return doc_ ? doc_->memApi() : nullptr; }

bool SceneMemory::takeImage(QByteArray& image) const
{
    IZQMemAPI* mem = memApi();
    if (!mem)
        return false;
    uint8_t* block = nullptr;
    uint32_t size = 0;
    const HRESULT hr = mem->GetSceneData(&block, &size, false);
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(block, &std::free);
    if (hr < 0 || !block || size == 0 || size > static_cast<uint32_t>(kMaxSceneDataSize))
        return false;
    image = QByteArray(reinterpret_cast<const char*>(block), static_cast<int>(size));
    return true;
}

bool SceneMemory::liveScene(SceneData& out) const
{
    QByteArray image;
    if (!takeImage(image))
        return false;
    out.data = image;
    if (muteSolo_) {
        out.muteStatus = takeBlock(muteSolo_->getMuteStatus(), MuteSolo::muteStatusBuffSize());
        out.muteChCount = MuteSolo::chSize();
        out.muteMixCount = MuteSolo::outChSize();
    }
    if (doc_) {
        out.fxInsPosStatus = takeBlock(doc_->getFxInsPosStatus(), SetupData::fxInsPosStatusChSize());
        out.fxInsPosCount = SetupData::fxInsPosStatusChSize();
        out.chFxTypeStatus = takeBlock(doc_->getChFxTypeStatus(), SetupData::chFxTypeStatusChSize());
        out.chFxTypeCount = SetupData::chFxTypeStatusChSize();
    }
    return true;
}

// --- slots -------------------------------------------------------------------

QString SceneMemory::getSceneName(int n) const { return isSlot(n) ? scenes_[n].name : QString(); }

QString SceneMemory::getSceneNameFromImportSourceScene(int n) const
{
    return isSlot(n) ? importScenes_[n].name : QString();
}

QString SceneMemory::getDefaultSceneName(int n)
{
    return isSlot(n) ? QString::fromLatin1(DEFAULT_ITEM_TEXT) + QString::number(n) : QString();
}

void SceneMemory::setSceneName(int n, const QString& name) const
{
    if (isSlot(n))
        scenes_[n].name = name;
}

bool SceneMemory::isEmpty(int n, bool importList) const
{
    return !isSlot(n) || (importList ? importScenes_ : scenes_)[n].isEmpty();
}

bool SceneMemory::isEditable(int n) const { return n != 0 && n != kCurrentSceneSlot && !isEmpty(n, false); }

int SceneMemory::getEmptySceneNumber(bool) const
{
    for (int n = kFirstUserScene; n <= kLastUserScene; ++n)
        if (scenes_[n].isEmpty())
            return n;
    return -1;
}

bool SceneMemory::emptySceneExists(bool flag) const { return getEmptySceneNumber(flag) >= 0; }

const SceneMemory::SceneData& SceneMemory::scene(int n, bool importList) const
{
    return isSlot(n) ? (importList ? importScenes_ : scenes_)[n] : noScene();
}

void SceneMemory::clearScene(bool importList, int first, int last)
{
    if (!isSlot(first) || !isSlot(last) || first > last)
        return;
    SceneList& list = importList ? importScenes_ : scenes_;
    for (int n = first; n <= last; ++n)
        list[n].clear();
}

void SceneMemory::applyModifiedRule(int n, const SceneData& incoming)
{
    if (!scenes_[n].sameContent(incoming))
        modified_ = true;
}

// --- store and recall --------------------------------------------------------

bool SceneMemory::store(int n, const QString& name)
{
    SceneData scene(n);
    if (!isSlot(n) || !liveScene(scene))
        return false;
    scene.name = name;
    // A store made after the person changed the live state: the state the
    // settings carried is theirs no more (the store below clears the mark).
    if (IZQMemAPI* mem = memApi(); heldLive_ && mem && mem->IsDirty() == 0)
        heldLive_.reset();
    applyModifiedRule(n, scene);
    scenes_[n] = scene;
    currentSceneNumber = n;
    if (service_)
        service_->SendCommand(IModelService::XJ_STORE, nullptr, 0);
    return true;
}

bool SceneMemory::recall(int n, bool)
{
    if (isEmpty(n, false))
        return false;
    pendingRecall_ = n;
    waitingScene_.reset();
    if (deviceReady_)
        return performRecall(n);
    // Sent now, it would be lost with the closed port or overwritten by the
    // device's memory on its way in. The memory takes it at once, so that
    // what is shown, edited and saved meanwhile is this scene.
    if (!applyScene(scenes_[n], n, IZQMemAPI::SEND_NONE)) {
        pendingRecall_ = -1;
        return false;
    }
    // Another state in place of the settings' live state.
    if (heldLive_ && !(n == kCurrentSceneSlot && scenes_[n].data == heldLive_->data))
        heldLive_.reset();
    return true;
}

void SceneMemory::updateSceneData()
{
    if (pendingRecall_ >= 0)
        performRecall(pendingRecall_);
}

void SceneMemory::keepWaitingEdits()
{
    IZQMemAPI* mem = memApi();
    SceneData live(kCurrentSceneSlot);
    // Only changes made on the waiting scene: the device's dumps leave the
    // memory clean.
    if (pendingRecall_ < 0 || !mem || mem->IsDirty() != 0 || !liveScene(live))
        return;
    live.name = scenes_[pendingRecall_].name;
    waitingScene_ = live;
    // The settings' live state, changed by the person, is this one now.
    if (heldLive_)
        heldLive_ = live;
    heldSent_ = false;
}

bool SceneMemory::setDeviceReady(bool ready)
{
    const bool wasReady = deviceReady_;
    // The device's memory comes next and replaces the memory's: what the
    // person changed on a waiting scene is kept to be sent with it.
    if (!ready)
        keepWaitingEdits();
    deviceReady_ = ready;
    if (!ready || wasReady || pendingRecall_ < 0)
        return true;
    // A slot emptied while its recall waited has nothing left to send.
    if (isEmpty(pendingRecall_, false)) {
        pendingRecall_ = -1;
        waitingScene_.reset();
        return true;
    }
    return performRecall(pendingRecall_);
}

bool SceneMemory::performRecall(int n)
{
    pendingRecall_ = -1;
    std::optional<SceneData> edited;
    edited.swap(waitingScene_);
    if (isEmpty(n, false))
        return false;
    // A copy: the shell's signals may reach code that changes the slots.
    const SceneData scene = edited ? *edited : scenes_[n];
    if (!applyScene(scene, n, IZQMemAPI::SEND_STORE))
        return false;
    // The settings' live state sent, or another state put in its place.
    if (heldLive_) {
        if (n == kCurrentSceneSlot && scene.data == heldLive_->data)
            heldSent_ = true;
        else
            heldLive_.reset();
    }
    return true;
}

bool SceneMemory::applyScene(const SceneData& scene, int n, IZQMemAPI::SEND mode)
{
    IZQMemAPI* mem = memApi();
    if (!mem)
        return false;

    // What the shell holds now, put back when the memory refuses.
    QByteArray oldMutes, oldInsPos, oldTypes;
    if (muteSolo_)
        muteSolo_->getMuteStatus(oldMutes);
    if (doc_) {
        doc_->getFxInsPosStatus(oldInsPos);
        doc_->getChFxTypeStatus(oldTypes);
    }

    const bool hasMutes = scene.muteStatus.size() == MuteSolo::muteStatusBuffSize();
    if (muteSolo_) {
        if (hasMutes)
            muteSolo_->replaceMuteStatus(bytes(scene.muteStatus));
        muteSolo_->setMuteStatusFlag(hasMutes);
    }
    if (doc_) {
        if (n == 0) {
            doc_->replaceFxInsPosStatus(nullptr, true);
            doc_->replaceChFxTypeStatus(nullptr, true);
        } else {
            if (scene.fxInsPosStatus.size() == SetupData::fxInsPosStatusChSize())
                doc_->replaceFxInsPosStatus(bytes(scene.fxInsPosStatus), false);
            if (scene.chFxTypeStatus.size() == SetupData::chFxTypeStatusChSize())
                doc_->replaceChFxTypeStatus(bytes(scene.chFxTypeStatus), false);
        }
    }

    const HRESULT hr = mem->SetSceneData(reinterpret_cast<const uint8_t*>(scene.data.constData()), scene.size(), mode);
    if (hr < 0) {
        if (muteSolo_) {
            if (hasMutes && oldMutes.size() == MuteSolo::muteStatusBuffSize())
                muteSolo_->replaceMuteStatus(bytes(oldMutes));
            muteSolo_->setMuteStatusFlag(false);
        }
        if (doc_) {
            if (oldInsPos.size() == SetupData::fxInsPosStatusChSize())
                doc_->replaceFxInsPosStatus(bytes(oldInsPos), false);
            if (oldTypes.size() == SetupData::chFxTypeStatusChSize())
                doc_->replaceChFxTypeStatus(bytes(oldTypes), false);
        }
        return false;
    }
    emit sceneRecall();
    return true;
}

bool SceneMemory::holdsSettingsLiveState() const
{
    if (!heldLive_)
        return false;
    // Changed by the person since (the device's dumps leave it clean).
    IZQMemAPI* mem = memApi();
    return !(mem && mem->IsDirty() == 0);
}

void SceneMemory::noteWritesLost()
{
    heldSent_ = false;
    // The lost writes' answer is the device's memory, on its way in.
    keepWaitingEdits();
}

void SceneMemory::noteStoreDone()
{
    if (heldSent_)
        heldLive_.reset();
    heldSent_ = false;
}

void SceneMemory::initializeUserScene()
{
    for (int n = kFirstUserScene; n <= kLastUserScene; ++n) {
        if (scenes_[n].name != QLatin1String(EMPTY_ITEM_TEXT) || !scenes_[n].isEmpty()) {
            modified_ = true;
            break;
        }
    }
    clearUserSceneData(false);
}

// --- import ------------------------------------------------------------------

void SceneMemory::copyImportSourceSceneToTemporaryScene(int source, int target)
{
    // Only user scenes move: the initial data and the current scene are
    // never imported.
    if (!isUserSlot(source) || !isUserSlot(target))
        return;
    SceneData copy = importScenes_[source];
    copy.number = target;
    pending_[target] = copy;
}

bool SceneMemory::hasPendingImport(int target) const { return isSlot(target) && pending_[target].has_value(); }

bool SceneMemory::isCurrentSceneDirtyForImport() const
{
    IZQMemAPI* mem = memApi();
    return hasPendingImport(currentSceneNumber) && mem && mem->IsDirty() == 0;
}

bool SceneMemory::import()
{
    bool recalled = false;
    for (int target = kFirstUserScene; target <= kLastUserScene; ++target) {
        if (!pending_[target])
            continue;
        const SceneData copy = *pending_[target];
        pending_[target].reset();
        if (!modified_)
            applyModifiedRule(target, copy);
        scenes_[target] = copy;
        if (target == currentSceneNumber)
            recalled = recall(target);
    }
    clearSceneData(true);
    return recalled;
}

void SceneMemory::clearImport()
{
    for (std::optional<SceneData>& copy : pending_)
        copy.reset();
    clearSceneData(true);
}

// --- modified state and working folder --------------------------------------

bool SceneMemory::isDirty() const
{
    IZQMemAPI* mem = memApi();
    return modified_ || (mem && mem->IsDirty() == 0);
}

QString SceneMemory::getWorkingDirectry() const
{
    const QString folder = MySettings().value(NS_MySettings::KEY_WORKING_FOLDER).toString();
    const QFileInfo info(folder);
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !info.exists() || !info.isDir())
        return MySettings::getPersonalFolder();
    return folder;
}

void SceneMemory::setWorkingDirectry(const QString& path)
{
    if (path.isEmpty())
        return;
    const QDir folder = QFileInfo(path).absoluteDir();
    if (folder.exists())
        MySettings().setValue(NS_MySettings::KEY_WORKING_FOLDER, folder.absolutePath());
}
