// The scene memory: the initial data (slot 0), 20 user scenes (1..20) and
// the current scene a file carried (21), each the parameter memory's scene
// image with the application's mute and effect status beside it. It stores
// the live state into a slot, recalls a slot into the parameter memory and
// on to the device, imports scenes from a scene file through a pending
// list, writes and reads scene files and its part of the settings file,
// and tracks whether its contents differ from the last file.
//
// Slot numbers from callers and files are checked: anything outside 0..21
// (a negative one from an unselected list included) is refused. GUI
// thread only.
#pragma once

#include "SceneData.h"
#include "SettingData.h"

#include "MemAPI.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

class IModelService;
class MuteSolo;
class QWidget;
class QXmlStreamReader;
class QXmlStreamWriter;
class SetupData;

namespace NS_SceneMemory {
inline constexpr char STR_SCENE_FILES[] = "Scene Files (*.ZQ640)";
inline constexpr char STR_SAVE_SCENE_FILE[] = "Save Scene File";
inline constexpr char STR_OPEN_SCENE_FILE[] = "Open Scene File";
}  // namespace NS_SceneMemory

class SceneMemory : public QObject {
    Q_OBJECT
public:
    using SceneData = NS_SceneMemory::SceneData;
    static constexpr int kSceneCount = NS_SceneMemory::kSceneCount;

    // Takes the initial data from the parameter memory at once.
    SceneMemory(SetupData* doc, MuteSolo* muteSolo);
    ~SceneMemory() override;

    SceneMemory(const SceneMemory&) = delete;
    SceneMemory& operator=(const SceneMemory&) = delete;

    // --- slots ---
    // Empty for a slot outside 0..21.
    QString getSceneName(int n) const;
    QString getSceneNameFromImportSourceScene(int n) const;
    // "Scene n" for 0..21, else empty.
    static QString getDefaultSceneName(int n);
    // Renaming is not a modification. Outside 0..21 nothing happens.
    void setSceneName(int n, const QString& name) const;
    // true outside 0..21.
    bool isEmpty(int n, bool importList) const;
    // A stored user scene: not 0, not 21, not empty.
    bool isEditable(int n) const;
    // The lowest empty user slot, -1 when all 20 hold scenes. The flag has
    // no effect.
    int getEmptySceneNumber(bool flag = false) const;
    bool emptySceneExists(bool flag = false) const;
    // Slot n of a list; an empty record outside 0..21.
    const SceneData& scene(int n, bool importList = false) const;

    // Stores the live state into slot n under `name` and asks the device to
    // store its settings. false, changing nothing, for a slot outside 0..21
    // or when the parameter memory gives no image.
    bool store(int n, const QString& name);
    // Recalls slot n into the parameter memory (sent to the device with a
    // store command), its mute and effect status into the shell, then
    // emits sceneRecall(). false, sending nothing, for an empty slot or one
    // outside 0..21, and false, with the shell's status put back, when the
    // parameter memory refuses the image. While the device cannot take a
    // recall (setDeviceReady) it waits and true is returned. The flag has
    // no effect.
    bool recall(int n, bool flag = false);
    // Performs the recall chosen before (none: nothing).
    void updateSceneData();

    // Whether the device takes recalls now: its port is open and its memory
    // has been loaded into the parameter memory, which a recall sent
    // earlier would not survive. Off, a recall waits (a later one replaces
    // it), its scene in the parameter memory meanwhile without being sent;
    // turned on, the waiting one is performed, with what the person changed
    // on it while it waited. On after construction;
    // the page manager, which runs the device connection, switches it.
    // false when the waiting recall was refused by the parameter memory.
    bool setDeviceReady(bool ready);
    bool isDeviceReady() const { return deviceReady_; }
    // The slot whose recall waits for the device, -1 when none.
    int waitingRecall() const { return deviceReady_ ? -1 : pendingRecall_; }
    // Empties slots 1..20 (a modification when any held something).
    void initializeUserScene();

    // --- import: the import list holds a file's scenes; copies pend until
    // import() ---
    // Pends a copy of import slot `source` for user slot `target` (both
    // 1..20), replacing an earlier one. Anything else is refused.
    void copyImportSourceSceneToTemporaryScene(int source, int target);
    bool hasPendingImport(int target) const;
    // A pending copy targets the current scene while the parameter memory
    // holds changes.
    bool isCurrentSceneDirtyForImport() const;
    // Puts every pending copy into its slot, recalling the current scene
    // when it is among them; empties the import list. Whether the current
    // scene was recalled.
    bool import();
    // Drops the pending copies and empties the import list.
    void clearImport();

    // --- modified state ---
    // The own flag, or changes in the parameter memory since its last recall
    // or ClearDirty.
    bool isDirty() const;
    void setDirtyFlag(bool modified) { modified_ = modified; }
    void clearDirtyFlag() { modified_ = false; }

    // Empties slots first..last of a list; nothing unless
    // 0 <= first <= last < 22.
    void clearScene(bool importList, int first, int last);
    void clearUserSceneData(bool importList) { clearScene(importList, 1, 20); }
    void clearCurrentSceneData(bool importList) { clearScene(importList, 21, 21); }
    void clearSceneData(bool importList) { clearScene(importList, 0, 21); }

    // The folder the scene-file dialogs start in: "WorkingFolder" of the
    // preferences when it names an existing absolute folder, else the
    // documents folder.
    QString getWorkingDirectry() const;
    // Stores the folder holding `path` when it exists; empty: nothing.
    void setWorkingDirectry(const QString& path);

    // --- scene files ---
    // Asks for a file and writes the 20 scenes and the live state. The new
    // file replaces an old one only once it is complete; a failure is said
    // and keeps the old file. false when cancelled or failed.
    bool save(QWidget* parent, const QString& name);
    // Asks for a file and reads it (for import: into the import list).
    bool open(QWidget* parent, bool forImport);
    // Reads a scene file. Not for import: the user scenes and slot 21 are
    // replaced, the file's current scene number taken, slot 21 recalled,
    // the modified flag cleared. A file that is not a scene file, or that
    // ends in an error, changes nothing and is reported; false then, and
    // also when the parameter memory refuses the file's current data.
    bool openSceneFile(QWidget* parent, const QString& path, bool forImport);
    static bool isXJFile(const QString& path);
    // Writes the whole document to `path` through a temporary file;
    // false with the reason when it could not be written completely.
    bool writeSceneFile(const QString& path, QString* error);
    // "Scene" for user slot n (nothing when empty).
    void writeUserSceneData(QXmlStreamWriter& writer, int n) const;
    // "CurrentScene" and "CurrentData" from the live state; nothing when
    // the parameter memory gives no image.
    void writeCurrentSceneData(QXmlStreamWriter& writer) const;
    bool isImporting() const { return importing_; }

    // --- settings file: the content of "Dev" ---
    // The current data written is the live state, except while the live
    // state the file carried is held (below): then that one, as it was read.
    void saveSettingData(QXmlStreamWriter& writer);
    // Reads scenes, the current scene number and the record; recalls slot
    // 21 when the file carried current data, and holds that data until it
    // is on a device or the person changed the live state.
    void loadSettingData(QXmlStreamReader& reader);
    // Whether the settings' live state is held: not yet put on a device (its
    // recall waits, or its writes were lost), and nothing changed since.
    bool holdsSettingsLiveState() const;
    // The device reports lost writes: a held live state sent to it is not
    // known to be there.
    void noteWritesLost();
    // The device reports a store done: a held live state sent to it (with
    // its store) and not lost on the way is there; it is held no more.
    void noteStoreDone();
    SettingData& settingData() { return setting_; }
    const SettingData& settingData() const { return setting_; }

    // The slot last stored, recalled or named by a file; read and written
    // by the tool bar.
    int currentSceneNumber = 1;
    // File name (no folder) of the scene file last opened or saved.
    QString currentFileName;

signals:
    void sceneRecall();

private:
    IZQMemAPI* memApi() const;
    // The parameter memory's scene image; false when it gives none.
    bool takeImage(QByteArray& image) const;
    // The live state as a scene: image and the shell's status blocks.
    bool liveScene(SceneData& out) const;
    // Sets the modified flag when `incoming` differs from slot n.
    void applyModifiedRule(int n, const SceneData& incoming);
    bool performRecall(int n);
    // Puts a scene into the parameter memory (sent as `mode` says) and its
    // status into the shell; false, the shell's status put back, when the
    // memory refuses it.
    bool applyScene(const SceneData& scene, int n, IZQMemAPI::SEND mode);
    // A waiting recall's scene changed by the person is taken from the
    // memory, before the device's memory can replace it.
    void keepWaitingEdits();
    // Asks where to save; empty when cancelled.
    QString askSavePath(QWidget* parent, const QString& proposed) const;
    void warn(QWidget* parent, const QString& text) const;

    SetupData* doc_;
    MuteSolo* muteSolo_;
    IModelService* service_ = nullptr;
    // Renaming is a const operation for the shell; the names live here.
    mutable NS_SceneMemory::SceneList scenes_;
    NS_SceneMemory::SceneList importScenes_;
    QVector<std::optional<SceneData>> pending_;
    int pendingRecall_ = -1;
    // The waiting recall's scene as the person changed it, when they did.
    std::optional<SceneData> waitingScene_;
    bool deviceReady_ = true;
    bool modified_ = false;
    bool importing_ = false;
    SettingData setting_;
    // The live state the settings file carried, while held; sent: recalled
    // to the device, its store not yet confirmed and no write lost since.
    std::optional<SceneData> heldLive_;
    bool heldSent_ = false;
};
