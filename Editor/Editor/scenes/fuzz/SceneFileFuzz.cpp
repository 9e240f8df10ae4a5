// Fuzzes the scene-file reader and the settings section reader with any
// bytes, the reader also through a file opened as the application opens one. Whatever comes in, the lists keep their 22 numbered slots, blocks
// keep their sizes, counts are never negative, a current scene number is a
// slot, and what was read writes and reads back the same.
#include "SceneFile.h"
#include "SettingSection.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace NS_SceneMemory;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void checkList(const SceneList& scenes, const ReadResult& read)
{
    check(scenes.size() == kSceneCount);
    for (int n = 0; n < scenes.size(); ++n) {
        const SceneData& s = scenes[n];
        check(s.number == n);
        check(s.data.size() <= kMaxSceneDataSize);
        check(s.muteStatus.isEmpty() || s.muteStatus.size() == kMuteStatusSize);
        check(s.fxInsPosStatus.isEmpty() || s.fxInsPosStatus.size() == kStripStatusSize);
        check(s.chFxTypeStatus.isEmpty() || s.chFxTypeStatus.size() == kStripStatusSize);
        check(s.muteChCount >= 0 && s.muteMixCount >= 0 && s.fxInsPosCount >= 0 && s.chFxTypeCount >= 0);
    }
    check(!read.hasCurrentScene || isSlot(read.currentScene));
}

ReadResult readFile(const QByteArray& bytes, bool forImport, SceneList& scenes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readSceneFile(&buffer, forImport, scenes);
}

// The stored user scenes written as a file and read again. Only slots 1-20
// go into a file; the initial data and the current scene never come back
// from one as scenes.
void checkRoundTrip(const SceneList& scenes)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement(ELEMENT_XJFILE);
        w.writeStartElement(ELEMENT_SCENEDATA);
        for (const SceneData& s : scenes) {
            if (isUserSlot(s.number))
                writeScene(w, s);
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
    }
    SceneList back = emptySceneList();
    check(readFile(bytes, true, back).ok);
    for (int n = 0; n < kSceneCount; ++n) {
        const SceneData& a = scenes[n];
        const SceneData& b = back[n];
        if (!isUserSlot(n)) {
            check(b.isEmpty());
            continue;
        }
        if (a.isEmpty()) {
            check(b.isEmpty());
            continue;
        }
        check(a.sameContent(b));
        check(a.muteStatus == b.muteStatus && a.fxInsPosStatus == b.fxInsPosStatus &&
              a.chFxTypeStatus == b.chFxTypeStatus);
        check(a.muteChCount == b.muteChCount && a.muteMixCount == b.muteMixCount &&
              a.fxInsPosCount == b.fxInsPosCount && a.chFxTypeCount == b.chFxTypeCount);
    }
}

// The bytes as a file on disk, opened and read as the application does
// (as text): the same scenes as from memory read as text.
void checkThroughFile(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    SceneList fromMemory = emptySceneList();
    const ReadResult read = readSceneFile(&buffer, false, fromMemory);

    static QTemporaryDir dir;
    check(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("input.ZQ640"));
    {
        QFile out(path);
        check(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size());
    }
    QFile file;
    check(openSceneFileForReading(path, file) == SceneFileOpen::Opened);
    SceneList scenes = emptySceneList();
    const ReadResult again = readSceneFile(&file, false, scenes);
    check(again.ok == read.ok && again.hasCurrentScene == read.hasCurrentScene &&
          again.currentScene == read.currentScene);
    for (int n = 0; n < kSceneCount; ++n)
        check(scenes[n].sameContent(fromMemory[n]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (bool forImport : {false, true}) {
        SceneList scenes = emptySceneList();
        const ReadResult read = readFile(bytes, forImport, scenes);
        checkList(scenes, read);
        if (forImport)
            check(!read.hasCurrentScene && !read.hasCurrentData);
        if (read.ok)
            checkRoundTrip(scenes);
    }

    checkThroughFile(bytes);

    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Dev")) {
            SceneList scenes = emptySceneList();
            SettingData record;
            checkList(scenes, readSettingSection(reader, scenes, record));
            break;
        }
    }
    return 0;
}
