// The scene file "*.ZQ640" and the scene elements the settings file shares
// with it:
//
//   <!DOCTYPE ZQ640>
//   <ZQ640File>
//     <Header>ZQ640 File</Header> <Version>1.1.0</Version>
//     <SceneData> <Scene No= name= sz= cvtSz= [IO= DoDevazPatch= ExtFX=]>base64
//         <MuteStatus ChSz= OutChSz=>..</MuteStatus>
//         <FxInsPosStatus ChSz=>..</FxInsPosStatus>
//         <ChFxTypeStatus ChSz=>..</ChFxTypeStatus></Scene> ... </SceneData>
//     <CurrentScene>n</CurrentScene>
//     <CurrentData sz= cvtSz= IO= DoDevazPatch= ExtFX=>(as a Scene)</CurrentData>
//   </ZQ640File>
//
// Reading and writing are pure: they fill or write scene lists and never
// touch the parameter memory. Files are the user's and may be damaged or
// hostile: a "Scene" record for a slot outside the user scenes 1..20, a
// negative or oversized "sz" is skipped, a scene's text beyond its size is
// not kept (nor any text run beyond the largest scene's), negative counts
// give no status block, and a reader error leaves what the caller had.
#pragma once

#include "SceneData.h"

class QFile;
class QIODevice;
class QString;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace NS_SceneMemory {

inline constexpr char STR_SCENE_FILE_EXTENSION[] = ".ZQ640";
inline constexpr char DTD_DOCTYPEXJ[] = "<!DOCTYPE ZQ640>";
inline constexpr char HEADER_NAME[] = "ZQ640 File";
inline constexpr char VERSION_NUMBER[] = "1.1.0";
inline constexpr char STR_THE_FILE_IS_NOT_AN_XJFILE[] = "The file is not ZQ640 file.";

inline constexpr char ELEMENT_XJFILE[] = "ZQ640File";
inline constexpr char ELEMENT_HEADER[] = "Header";
inline constexpr char ELEMENT_VERSION[] = "Version";
inline constexpr char ELEMENT_SCENEDATA[] = "SceneData";
inline constexpr char ELEMENT_SCENE[] = "Scene";
inline constexpr char ELEMENT_CURRENTSCENE[] = "CurrentScene";
inline constexpr char ELEMENT_CURRENTDATA[] = "CurrentData";
inline constexpr char ELEMENT_MUTESTATUS[] = "MuteStatus";
inline constexpr char ELEMENT_FXINSPOSSTATUS[] = "FxInsPosStatus";
inline constexpr char ELEMENT_CHFXTYPESTATUS[] = "ChFxTypeStatus";

inline constexpr char ATTRIBUTE_NO[] = "No";
inline constexpr char ATTRIBUTE_NAME[] = "name";
inline constexpr char ATTRIBUTE_SZ[] = "sz";
inline constexpr char ATTRIBUTE_CVTSZ[] = "cvtSz";
inline constexpr char ATTRIBUTE_IO[] = "IO";
inline constexpr char ATTRIBUTE_DODEVAZPATCH[] = "DoDevazPatch";
inline constexpr char ATTRIBUTE_EXTFX[] = "ExtFX";
inline constexpr char ATTRIBUTE_CHSZ[] = "ChSz";
inline constexpr char ATTRIBUTE_OUTCHSZ[] = "OutChSz";

// No text of a scene file is useful beyond the largest scene's base64, with
// room for line breaks: the reader cuts every run of text after this many
// bytes (never inside a character).
inline constexpr qint64 kMaxTextRun = 2 * ((static_cast<qint64>(kMaxSceneDataSize) * 4 + 2) / 3) + 4096;

// --- writing ---

// One "Scene" element for a stored scene (empty scenes are not written).
void writeScene(QXmlStreamWriter& writer, const SceneData& scene);
// "CurrentScene" with `currentScene`, then "CurrentData" holding `live`.
void writeCurrentData(QXmlStreamWriter& writer, int currentScene, const SceneData& live);

// --- reading ---

// What a reader found besides the scenes it put into its list.
struct ReadResult {
    bool hasCurrentScene = false;
    int currentScene = 0;
    bool hasCurrentData = false;
    bool ok = true;  // false: the document ended in an error
};

// Element readers over a reader standing on the element's start tag; each
// leaves it on the element's end tag (or in error).
class SceneReader {
public:
    explicit SceneReader(QXmlStreamReader& reader) : r_(reader) {}

    // "SceneData": every acceptable "Scene" (user slots 1..20) goes to its
    // slot of `target`.
    void readSceneData(SceneList& target);
    // One "Scene"; false when it has no place (slot, size) or was cut off.
    bool readScene(SceneData& out);
    // "CurrentData" as record 21, "Current Scene"; false as readScene.
    bool readCurrentData(SceneData& out);
    // "CurrentScene": its number (0 when not one).
    int readCurrentScene();
    // Skips the element with all its content.
    void readUnknownElement();
    // "CurrentScene" (an acceptable number into `result`) or "CurrentData"
    // (into slot 21 of `scenes`); false when the reader stands on neither.
    bool readCurrentElement(SceneList& scenes, ReadResult& result);

private:
    // The content after a scene's start tag: the text and the three status
    // children, in this order and inside the scene.
    bool readSceneContent(SceneData& out, int size);

    QXmlStreamReader& r_;
};

// The largest scene file read: far more than twenty-two of the largest
// scenes with their blocks take.
inline constexpr qint64 kMaxSceneFileBytes = qint64(16) << 20;

enum class SceneFileOpen { Opened, NotAFile, TooLarge, Failed };
// Opens `path` into `file` for reading when it is a regular file of at most
// kMaxSceneFileBytes. A FIFO, device or folder is refused without waiting
// on it (its kind is checked on what was opened, without blocking).
SceneFileOpen openSceneFileForReading(const QString& path, QFile& file);

// Whether the document's first element is "ZQ640File".
bool isSceneFileDocument(QIODevice* device);

// Reads a whole scene file into `scenes` (the caller's copy, user slots and
// slot 21 cleared by the caller). With forImport, "CurrentScene" and
// "CurrentData" are skipped. result.ok is false when the document is not a
// scene file or ends in an XML error; the list then holds a partial read
// the caller should drop.
ReadResult readSceneFile(QIODevice* device, bool forImport, SceneList& scenes);

// A current scene number a file may set: a slot number.
inline bool acceptableCurrentScene(int n) { return isSlot(n); }

}  // namespace NS_SceneMemory
