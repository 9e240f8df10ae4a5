// One scene: the parameter memory's image of its current scene (opaque
// here) with the application's status beside it, and the names and bounds
// every scene list shares. Plain data, no Qt objects: the scene memory,
// the file readers and writers and the fuzzer use it alike.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

namespace NS_SceneMemory {

// Slot 0 the initial data, 1..20 the user scenes, 21 the current scene.
inline constexpr int kSceneCount = 22;
inline constexpr int kFirstUserScene = 1;
inline constexpr int kLastUserScene = 20;
inline constexpr int kCurrentSceneSlot = 21;

inline constexpr char EMPTY_ITEM_TEXT[] = "---";
inline constexpr char PRESET_ITEM_TEXT[] = "Initial Data";
inline constexpr char CURRENT_ITEM_TEXT[] = "Current Scene";
inline constexpr char DEFAULT_ITEM_TEXT[] = "Scene ";

// The status blocks as MuteSolo and SetupData hand them over: 30 channels
// of 4 mixes, and one byte for each of the 28 channel strips.
inline constexpr int kMuteChannels = 30;
inline constexpr int kMuteMixes = 4;
inline constexpr int kMuteStatusSize = kMuteChannels * kMuteMixes;
inline constexpr int kStripStatusSize = 28;

// The largest data image a scene may hold. The library's scene image is
// about 5 KB; files asking for more than this are refused rather than
// allocated.
inline constexpr int kMaxSceneDataSize = 64 * 1024;

inline bool isSlot(int n) { return n >= 0 && n < kSceneCount; }
inline bool isUserSlot(int n) { return n >= kFirstUserScene && n <= kLastUserScene; }

struct SceneData {
    int number = 0;
    QString name = QString::fromLatin1(EMPTY_ITEM_TEXT);
    // The data image; its length is the scene's size, and a size of 0 is
    // what makes a slot empty.
    QByteArray data;
    // Carried through unchanged; -1 means absent.
    int io = -1;
    int doDevazPatch = -1;
    int extFx = -1;
    // Counts as read or stored; a file may give counts without a block.
    int muteChCount = 0;
    int muteMixCount = 0;
    QByteArray muteStatus;  // kMuteStatusSize bytes, mix after mix, or none
    int fxInsPosCount = 0;
    QByteArray fxInsPosStatus;  // kStripStatusSize bytes or none
    int chFxTypeCount = 0;
    QByteArray chFxTypeStatus;  // kStripStatusSize bytes or none

    explicit SceneData(int n = 0) : number(n) {}

    uint32_t size() const { return static_cast<uint32_t>(data.size()); }
    bool isEmpty() const { return data.isEmpty(); }
    // Empties the record in place; the number stays.
    void clear() { *this = SceneData(number); }
    // What the modified rule compares: the status blocks are left out.
    bool sameContent(const SceneData& other) const
    {
        return name == other.name && data == other.data && io == other.io && doDevazPatch == other.doDevazPatch &&
               extFx == other.extFx;
    }
};

using SceneList = QVector<SceneData>;

// kSceneCount empty records numbered 0..21.
inline SceneList emptySceneList()
{
    SceneList list;
    list.reserve(kSceneCount);
    for (int n = 0; n < kSceneCount; ++n)
        list.append(SceneData(n));
    return list;
}

}  // namespace NS_SceneMemory
