// The scene memory's files: scene files and its part of the settings file.
#include "SceneMemory.h"

#include "MemAPI.h"
#include "MyMessageBox.h"
#include "SceneFile.h"
#include "SettingSection.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <unistd.h>

using namespace NS_SceneMemory;

namespace {

// NotCreated means that nothing was written, and its reason is shown to the user as it stands.
// Incomplete covers a failed write or commit, for which writeSceneFile puts its own text with the
// path in place of the system's.
enum class Written { Complete, NotCreated, Incomplete };

// Writes through a temporary file beside `path` that replaces it only when
// everything was written (safefile: never over a device, a FIFO or a
// read-only file); `error` says what went wrong.
Written writeThroughTemporary(const QString& path, const std::function<void(QXmlStreamWriter&)>& content,
                              QString* error)
{
    const std::string name = QFile::encodeName(path).toStdString();
    safefile::AtomicFile file;
    std::string why;
    if (!file.open(name, why)) {
        if (error)
            *error = QString::fromLocal8Bit(why.c_str());
        return Written::NotCreated;
    }
    // The whole document is built in memory first, so the loop below deals only with plain bytes
    // and can report errno. The inner block ends the writer before the bytes are used.
    QByteArray bytes;
    {
        QXmlStreamWriter writer(&bytes);
        writer.setAutoFormatting(true);
        content(writer);
    }
    // write() may take only part of the data: of 10000 bytes a first call could take 4096, and the
    // next then starts at offset 4096 with 5904 left. A call interrupted by a signal is repeated
    // from the same offset.
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.fd(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO stands in for it; treating 0 as progress would loop
        // forever.
        if (n <= 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            return Written::Incomplete;
        }
        done += n;
    }
    // An empty document is not committed, so it can't replace the old file. The test comes first
    // because commit() is what puts the new file in place.
    if (bytes.isEmpty() || !file.commit(why)) {
        if (error)
            *error = QString::fromLocal8Bit(why.c_str());
        return Written::Incomplete;
    }
    return Written::Complete;
}

}  // namespace

// --- writing -------------------------------------------------------------------

void SceneMemory::writeUserSceneData(QXmlStreamWriter& writer, int n) const
{
    // The check guards the index into scenes_, as callers may pass a number outside the user
    // slots.
    if (isUserSlot(n))
        writeScene(writer, scenes_[n]);
}

void SceneMemory::writeCurrentSceneData(QXmlStreamWriter& writer) const
{
    // A temporary scene is filled, so slot 21 in scenes_ keeps what the last file gave it.
    SceneData live(kCurrentSceneSlot);
    if (liveScene(live))
        writeCurrentData(writer, currentSceneNumber, live);
}

bool SceneMemory::writeSceneFile(const QString& path, QString* error)
{
    // The content function runs before writeThroughTemporary returns, so capturing this is enough.
    // The user scenes are nested in their own element, while the current data follows as its
    // sibling under the root.
    const Written result = writeThroughTemporary(
        path,
        [this](QXmlStreamWriter& w) {
            w.writeStartDocument();
            w.writeDTD(DTD_DOCTYPEXJ);
            w.writeStartElement(ELEMENT_XJFILE);
            w.writeTextElement(ELEMENT_HEADER, HEADER_NAME);
            w.writeTextElement(ELEMENT_VERSION, VERSION_NUMBER);
            w.writeStartElement(ELEMENT_SCENEDATA);
            for (int n = kFirstUserScene; n <= kLastUserScene; ++n)
                writeUserSceneData(w, n);
            w.writeEndElement();
            writeCurrentSceneData(w);
            w.writeEndElement();
            w.writeEndDocument();
        },
        error);
    if (result == Written::Incomplete && error)
        *error = tr("Failed to write file (%1).").arg(path);
    return result == Written::Complete;
}

QString SceneMemory::askSavePath(QWidget* parent, const QString& proposed) const
{
    QFileDialog dialog(parent, QString::fromLatin1(STR_SAVE_SCENE_FILE), proposed, QString::fromLatin1(STR_SCENE_FILES));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwriting is asked below, after the extension is fixed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, which save() treats like a cancelled
    // dialog.
    return dialog.selectedFiles().value(0);
}

void SceneMemory::warn(QWidget* parent, const QString& text) const
{
    MyMessageBox::warning(parent, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool SceneMemory::save(QWidget* parent, const QString& name)
{
    const QString proposed = QDir(getWorkingDirectry()).filePath(name.isEmpty() ? currentFileName : name);
    QString path;
    // Answering No to the overwrite question asks for a name again, starting from the same
    // proposal. Only cancelling leaves the loop without a path.
    for (;;) {
        path = askSavePath(parent, proposed);
        if (path.isEmpty())
            return false;
        // An extension typed in any case is cut off and added again in the fixed spelling, so
        // "mix.zq640" and "mix" end as the same name. sizeof counts the terminating zero, hence
        // the 1 taken off.
        if (path.endsWith(QLatin1String(STR_SCENE_FILE_EXTENSION), Qt::CaseInsensitive))
            path.chop(int(sizeof STR_SCENE_FILE_EXTENSION) - 1);
        path += QLatin1String(STR_SCENE_FILE_EXTENSION);
        if (!QFileInfo::exists(path))
            break;
        if (MyMessageBox::question(parent, path + tr(" already exists.\nDo you want to overwrite it?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
            break;
    }
    if (parent)
        parent->activateWindow();

    QString error;
    const bool written = writeSceneFile(path, &error);
    if (!written) {
        warn(parent, error);
        return false;
    }
    setWorkingDirectry(path);
    currentFileName = QFileInfo(path).fileName();
    // Both halves of isDirty() are cleared, the parameter memory's and the own flag, and only
    // after a complete write. A failed save has returned above and leaves the state modified.
    if (IZQMemAPI* mem = memApi())
        mem->ClearDirty();
    modified_ = false;
    return true;
}

// --- reading -------------------------------------------------------------------

bool SceneMemory::isXJFile(const QString& path)
{
    QFile file;
    // The content is examined only if the file could be opened.
    return openSceneFileForReading(path, file) == SceneFileOpen::Opened && isSceneFileDocument(&file);
}

bool SceneMemory::open(QWidget* parent, bool forImport)
{
    QFileDialog dialog(parent, QString::fromLatin1(STR_OPEN_SCENE_FILE), getWorkingDirectry(),
                       QString::fromLatin1(STR_SCENE_FILES));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (path.isEmpty()) {
        importing_ = false;
        return false;
    }
    // The folder is remembered before the file is read, so it stays chosen even when the file is
    // then refused.
    setWorkingDirectry(path);
    return openSceneFile(parent, path, forImport);
}

bool SceneMemory::openSceneFile(QWidget* parent, const QString& path, bool forImport)
{
    QFile file;
    const SceneFileOpen opened = openSceneFileForReading(path, file);
    if (opened == SceneFileOpen::TooLarge) {
        importing_ = false;
        // The shift by 20 turns bytes into whole megabytes: 5242880 bytes, for example, would show
        // as 5.
        warn(parent, tr("The file is larger than %1 MB and is not a scene file.").arg(kMaxSceneFileBytes >> 20));
        return false;
    }
    // The document check reads from the file, so the position has to go back to the start before
    // the real read.
    if (opened != SceneFileOpen::Opened || !isSceneFileDocument(&file) || !file.seek(0)) {
        importing_ = false;
        warn(parent, tr("Invalid file."));
        return false;
    }
    // Lowered again straight after the read, so the warnings below already run with isImporting()
    // false.
    importing_ = forImport;
    // Read into a copy: the user's scenes are replaced only by a whole file.
    SceneList target = forImport ? importScenes_ : scenes_;
    // Slots 1 to 21 are emptied in the copy, so a scene the file lacks ends up empty and doesn't
    // keep its former content. Slot 0, the initial data, is left alone.
    for (int n = kFirstUserScene; n <= kCurrentSceneSlot; ++n)
        target[n].clear();
    const ReadResult read = readSceneFile(&file, forImport, target);
    file.close();
    importing_ = false;
    if (!read.ok) {
        warn(parent, tr("Invalid file."));
        return false;
    }
    if (forImport) {
        importScenes_ = target;
        return true;
    }
    // The scenes go in before the recall, because recall() takes slot 21 from scenes_.
    scenes_ = target;
    if (read.hasCurrentScene)
        currentSceneNumber = read.currentScene;
    // Starts as true because a file without current data is no failure; recall() would return
    // false for the empty slot, so it is skipped.
    bool recalled = true;
    if (!isEmpty(kCurrentSceneSlot, false))
        recalled = recall(kCurrentSceneSlot);
    // Cleared even when the recall was refused, since the scenes themselves were taken from the
    // file.
    modified_ = false;
    currentFileName = QFileInfo(path).fileName();
    if (!recalled)
        warn(parent, tr("Failed to recall scene"));
    return recalled;
}

// --- settings file -------------------------------------------------------------

void SceneMemory::saveSettingData(QXmlStreamWriter& writer)
{
    writer.writeStartElement(ELEMENT_SCENEDATA);
    for (int n = kFirstUserScene; n <= kLastUserScene; ++n)
        writeUserSceneData(writer, n);
    writer.writeEndElement();
    // What the run did not put on a device stays as the file had it.
    if (holdsSettingsLiveState())
        writeCurrentData(writer, currentSceneNumber, *heldLive_);
    else
        writeCurrentSceneData(writer);
    writeSettingRecord(writer, setting_);
}

void SceneMemory::loadSettingData(QXmlStreamReader& reader)
{
    // Unlike in openSceneFile, the slots are not emptied here before the read.
    SceneList scenes = scenes_;
    SettingData record = setting_;
    // Once the section is found these are applied, 0 where the file has none.
    record.outputChannel = 0;
    record.knobMode = 0;
    record.sliderMode = 0;
    record.digitalMode = 0;
    record.samplingFrequency = 0;
    const ReadResult read = readSettingSection(reader, scenes, record);
    if (!read.ok)
        qWarning().noquote() << "mixDeck ZQ640: the settings file ends early:" << reader.errorString();
    // What was read before an error is kept: it is all the user has.
    scenes_ = scenes;
    setting_ = record;
    if (read.hasCurrentScene)
        currentSceneNumber = read.currentScene;
    // An earlier hold ends here even when the new section carries no current data. The new one is
    // taken before the recall and starts as not sent.
    heldLive_.reset();
    heldSent_ = false;
    if (read.hasCurrentData)
        heldLive_ = scenes_[kCurrentSceneSlot];
    if (read.hasCurrentData && !recall(kCurrentSceneSlot))
        qWarning().noquote() << "mixDeck ZQ640: the last state could not be recalled";
}
