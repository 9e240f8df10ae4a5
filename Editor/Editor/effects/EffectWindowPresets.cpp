// The effect window's presets: the preset box, the file menu's open and
// save, and files dropped on the window.
#include "EffectWindow.h"

#include "CustomComboBoxController.h"
#include "IZQEffect.h"
#include "MyMessageBox.h"
#include "MyQpxPresetFile.h"

#include "ZQ_Aurel/AurelClassIds.h"
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "module/QpxVendor.h"
#include "stavio/PresetPlaces.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <cstring>

using namespace NS_EffectWindow;
using Ostrel::FUID;

namespace {

// The entry of the box that refers to path's file; -1 for none.
int entryOf(const CustomComboBoxController* box, const QString& path)
{
    // Comparing QFileInfo objects instead of strings makes two spellings of an existing file, such
    // as "/a/b/../x.qpxpreset" and "/a/x.qpxpreset", count as one entry. registPreset and
    // updatePresetCombo rely on this to avoid listing a file twice.
    const QFileInfo file(path);
    for (int i = 0; i < box->count(); ++i)
        if (QFileInfo(box->itemVal(i).toString()) == file)
            return i;
    return -1;
}

// A refusal: what failed, then why when the system says (errno set).
QString failureText(int error, const QString& what)
{
    return error != 0 ? what + "\n" + QString::fromLocal8Bit(std::strerror(error)) : what;
}

}  // namespace

QStringList EffectWindow::systemPresetFolders(int revType)
{
    QStringList folders;
    // Beyond choosing the empty result, this check keeps revType a valid index into kRevNames
    // below.
    if (revType < MIXER_FX_TYPE_HALL || revType > MIXER_FX_TYPE_PLATE)
        return folders;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = "/usr/local/share/:/usr/share/";
    // With the default list, "/usr/local/share/" first becomes
    // "/usr/local/share//Audio/Presets/Ostrel/" plus the type's name; cleanPath then removes the
    // doubled slash.
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
        // Relative entries are not data folders.
        if (QDir::isAbsolutePath(dir))
            folders << QDir::cleanPath(dir + "/Audio/Presets/Ostrel/" + AurelClassIds::kRevNames[revType]);
    }
    return folders;
}

// A reverb type outside hall to plate yields no names and so no folders. A channel strip yields
// the mono and the stereo folder whatever its current layout, because a strip loads presets of
// both classes.
QStringList EffectWindow::hostPresetFolders(bool reverb, int revType)
{
    QStringList names;
    if (reverb && revType >= MIXER_FX_TYPE_HALL && revType <= MIXER_FX_TYPE_PLATE)
        names << AurelClassIds::kRevNames[revType];
    else if (!reverb)
        names << DoDevazClassIds::kMonoName << DoDevazClassIds::kStereoName;
    QStringList folders;
    const QString data = QString::fromStdString(stavio::hostDataFolder());
    for (const QString& name : names)
        folders << data + "/" +
                       QString::fromStdString(stavio::panePresetLocation(Get_QRP_QPX_VENDOR_STRING(), name.toStdString()));
    return folders;
}

// The preset file code takes UTF-8 paths. Callers use constData() of the returned temporary within
// the same call expression; a pointer kept beyond that statement would dangle.
QByteArray EffectWindow::getPath(const QString& path) { return path.toUtf8(); }

// The reverb type is part of the key, so hall (0), room (1) and plate (2) each remember their own
// folder.
QString EffectWindow::workingFolderKey() const { return QString(KEY_WORKING_FOLDER).arg(revType_); }

void EffectWindow::warn(const QString& text) { MyMessageBox::warning(this, text, QMessageBox::Ok); }

// The order matters: system presets come first because that step may empty the box, and the
// working folder precedes the host folders. A file found in both of the latter therefore keeps its
// plain name, since registPreset skips files already listed.
void EffectWindow::fillPresetCombo()
{
    if (!current_) {
        presetCombo_->clearItem();
        return;
    }
    registAurelXPreset();
    registPreset(getWorkingFolder(), false);
    // The presets saved in the DAW host's panes load here too, named with
    // their pane's plug-in as the pane names the mixer's.
    for (const QString& folder : hostPresetFolders(current_->aurelX != nullptr, revType_))
        registPreset(folder, false, QFileInfo(folder).fileName());
}

void EffectWindow::refreshPresetCombo()
{
    if (!presetCombo_)
        return;
    // The path has to be taken before clearItem() drops it. An index would not do, as the rebuilt
    // list may have other entries in another order.
    const QString selected = presetCombo_->itemVal(presetCombo_->currentIndex()).toString();
    presetCombo_->clearItem();
    fillPresetCombo();
    // One opened from elsewhere stays while its file does.
    if (!selected.isEmpty() && current_ && QFileInfo(selected).isFile())
        updatePresetCombo(selected);
}

void EffectWindow::registAurelXPreset()
{
    if (!current_ || !current_->aurelX)
        return;
    // Only the first folder empties the box; the later ones add to what it brought.
    bool clear = true;
    for (const QString& folder : systemPresetFolders(revType_)) {
        registPreset(folder, clear);
        clear = false;
    }
}

// Adds the folder's presets that the current effect can load, judged by the class id inside each
// file and not by its name. Unreadable or foreign files are passed over without a message, unlike
// in loadPreset, where the user asked for one particular file. With a source, "Punchy" is shown as
// "Punchy (source)".
void EffectWindow::registPreset(const QString& folder, bool clear, const QString& source)
{
    if (!presetCombo_ || !current_)
        return;
    if (clear)
        presetCombo_->clearItem();
    std::vector<FUID> uids;
    current_->effect->loadUids(uids);
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({QString("*") + PRESET_EXTENSION}, QDir::Files, QDir::Unsorted);
    for (const QString& name : files) {
        const QString path = folder + "/" + name;
        if (entryOf(presetCombo_, path) >= 0)
            continue;
        // Read once, and only a regular file: a FIFO never holds the window.
        std::string bytes, why;
        if (!MyQpxPresetFile::read(getPath(path).constData(), bytes, why))
            continue;
        // An effect may accept several class ids, such as mono and stereo strips; the break adds
        // the file once, at the first id that fits.
        for (const FUID& uid : uids) {
            if (MyQpxPresetFile::checkID(bytes, uid) == 1) {
                const QString name = QFileInfo(path).completeBaseName();
                presetCombo_->addItem(source.isEmpty() ? name : name + " (" + source + ")", false, path);
                break;
            }
        }
    }
}

// Selects path's entry, first appending one if the file lies outside the listed folders. It loads
// nothing, so callers use it after a load or save has succeeded.
void EffectWindow::updatePresetCombo(const QString& path)
{
    int index = entryOf(presetCombo_, path);
    if (index < 0) {
        presetCombo_->addItem(QFileInfo(path).completeBaseName(), false, path);
        index = presetCombo_->count() - 1;
    }
    presetCombo_->setValue(index, false);
}

void EffectWindow::selected_presetCombo(int index) { loadPreset(presetCombo_->itemVal(index).toString()); }

// Reads the file, finds which of the effect's class ids it carries, then hands the same bytes to
// the component, so the check and the load see identical content. On success the path is
// remembered for the current channel; the box is left to the caller. Apart from an empty path or
// no current effect, each failure shows one warning.
bool EffectWindow::loadPreset(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The file is read once, whole, and only when it is a regular file of
    // a preset's size: a FIFO or a device never holds the window.
    std::string bytes, why;
    if (!MyQpxPresetFile::read(getPath(path).constData(), bytes, why)) {
        warn(tr("Failed to load preset file.") + "\n" + QString("%1 : %2").arg(QString::fromLocal8Bit(why.c_str()), path));
        return false;
    }
    if (!current_)
        return false;
    std::vector<FUID> uids;
    current_->effect->loadUids(uids);
    FUID chosen;
    bool found = false;
    bool otherClass = false;
    for (const FUID& uid : uids) {
        const int r = MyQpxPresetFile::checkID(bytes, uid);
        if (r == 1) {
            chosen = uid;
            found = true;
            break;
        }
        // checkID gives 0 for a preset of another class and -1 for no preset at all. Only a 0
        // leads to the "doesn't match" warning; if every answer is -1, the code goes on to report
        // the damage.
        otherClass = otherClass || r == 0;
    }
    if (!found && otherClass) {
        warn(tr("This preset file doesn't match effect type."));
        return false;
    }
    // Unreadable as a preset: the all-zero id makes the load refuse it.
    const bool loaded = MyQpxPresetFile(current_->effect->getQpxComponent()).load(bytes, chosen);
    // errno is copied at once because the calls below may overwrite it before the message is
    // built.
    const int error = errno;
    if (loaded) {
        presetPerCh_[currentCh_] = path;
        return true;
    }
    // A damaged file, or a state the effect refused (cut short, of another
    // effect), changed nothing; the file or the effect says why.
    QString reason = QString::fromStdString(MyQpxPresetFile::damage(bytes));
    // The effect is asked only if the class id matched; otherwise its answer would not concern
    // this file. A strip preset cut after 10 of its 22 values passes the id check and gets its
    // explanation here.
    if (reason.isEmpty() && found)
        reason = current_->effect->stateRefusal();
    if (!reason.isEmpty())
        warn(tr("Failed to load preset file.") + "\n" + reason);
    else
        warn(failureText(error, tr("Failed to load preset file.")));
    return false;
}

// The stored folder may have been deleted or unmounted since, so it is checked at each call, with
// the personal folder as fallback.
QString EffectWindow::getWorkingFolder()
{
    const QString folder = settings_.value(workingFolderKey()).toString();
    const QFileInfo info(folder);
    if (!folder.isEmpty() && info.exists() && info.isDir())
        return folder;
    return MySettings::getPersonalFolder();
}

// Takes a file's path and stores its parent folder. The file itself need not exist yet, which lets
// fileSave call this before writing.
void EffectWindow::setWorkingFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QDir folder = QFileInfo(path).absoluteDir();
    if (folder.exists())
        settings_.setValue(workingFolderKey(), folder.absolutePath());
}

void EffectWindow::fileOpen()
{
    const QString path =
        QFileDialog::getOpenFileName(this, "Load Preset", getWorkingFolder(), PRESET_FILTER);
    // This comes before the load, so the dialog next opens in the same folder even if the file is
    // refused. A cancelled dialog gives an empty path, which both calls ignore.
    setWorkingFolder(path);
    if (loadPreset(path)) {
        // The working folder may have just changed, so its other presets are listed as well before
        // the opened one is selected.
        registPreset(getWorkingFolder(), false);
        updatePresetCombo(path);
    }
}

void EffectWindow::fileSave()
{
    if (!current_)
        return;
    const QString extension(PRESET_EXTENSION);
    for (;;) {
        // Qt's own overwrite question is turned off because the extension is settled only
        // afterwards: typing "Punchy" writes "Punchy.qpxpreset", and that name is the one to ask
        // about. Answering No opens the dialog again.
        QString path = QFileDialog::getSaveFileName(this, "Save Preset", getWorkingFolder(), PRESET_FILTER,
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return;
        // An extension in any letter case is replaced by the standard spelling, so
        // "Punchy.QPXPRESET" becomes "Punchy.qpxpreset" and the extension is not doubled.
        if (path.endsWith(extension, Qt::CaseInsensitive))
            path.chop(extension.size());
        path += extension;
        if (QFileInfo::exists(path) &&
            MyMessageBox::question(nullptr, path + tr(" already exists.\nDo you want to overwrite it?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            continue;
        activateWindow();
        setWorkingFolder(path);
        MyQpxPresetFile file(current_->effect->getQpxComponent());
        const bool saved = file.save(getPath(path).constData(), current_->effect->uid());
        // Copied before the file checks below can change errno.
        const int error = errno;
        if (saved && QFileInfo(path).size() > 0) {
            updatePresetCombo(path);
            presetPerCh_[currentCh_] = path;
        } else if (!file.error().empty()) {
            // The writer's refusal names the file and why: a read-only
            // file, a link to a folder, a full disk.
            warn(tr("Failed to save preset file.") + "\n" + QString::fromLocal8Bit(file.error().c_str()));
        } else {
            warn(failureText(error, tr("Failed to save preset file.")));
        }
        return;
    }
}

// Only the first URL of a drop counts. Drag and drop share this test, so a drag is accepted
// exactly when the drop would be tried.
QString EffectWindow::presetFileOf(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    // toLocalFile() is empty for a URL that is not a local file, which the next check turns into a
    // refusal.
    const QString file = data->urls().first().toLocalFile();
    if (file.isEmpty() || !QFileInfo::exists(file) || !file.toLower().endsWith(PRESET_EXTENSION))
        return QString();
    return file;
}

void EffectWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!presetFileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void EffectWindow::dropEvent(QDropEvent* event)
{
    const QString file = presetFileOf(event->mimeData());
    if (file.isEmpty())
        return;
    // A refused file has already been reported by loadPreset and leaves the box as it was.
    if (loadPreset(file))
        updatePresetCombo(file);
}
