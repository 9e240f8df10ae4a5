/*
 * Shows one effect editor, taken from a plug-in library, in a frameless window with its own tool
 * bar. Construction builds the boxes first, then registers for parameter changes, loads the
 * matching library and places the window. Parameter changes arrive as queued events and lead
 * either to a new reverb type or to setCh, which points the editor at a DSP unit and rebuilds the
 * channel box. Closing first emits the closed signal, then cuts the window off from the document
 * and the memory; the destructor stores the position and unregisters the observer.
 */
#include "EffectWindow.h"

#include "CMenuStyle.h"
#include "CustomComboBoxController.h"
#include "EffectManager.h"
#include "FxEvent.h"
#include "FxMemObserver.h"
#include "IZQEffect.h"
#include "AppFonts.h"
#include "ModelService.h"
#include "MyMessageBox.h"
#include "PushButtonController.h"
#include "SceneMemory.h"
#include "SetupData.h"
#include "ZQ640Device.h"
#include "ZQUtilities.h"
#include "ItemIds.h"
#include "LibraryFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPluginLoader>
#include <QScreen>
#include <QShortcut>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>

using namespace NS_EffectWindow;

namespace {

constexpr int kStrips = 28;
constexpr int kLayoutPositions = 28;
// Equals MIN_EDITOR_WIDTH + FRAME_WIDTH (417 + 4). This size stays when no library loads;
// otherwise resizeFrame replaces it.
constexpr int kInitialWidth = 421;
constexpr int kInitialHeight = 300;
// The reverb window opens with its right part under the main window's
// right edge.
constexpr int kReverbOffset = 412;
// Drawn from y = 2, the bar ends at 29, above the editor's top at EDITOR_TOP (32).
constexpr int kToolbarHeight = 27;

void styleBox(ComboBoxController* box)
{
    box->setFont(NS_AppFonts::fontEbm7Bold);
    box->bgColor = Qt::black;
    box->textColor = QColor(204, 204, 204);
    box->itemBgColor = QColor(92, 92, 92);
    box->itemHighlightBgColor = QColor(16, 155, 190);
    box->disabledBgColor = QColor(122, 122, 122);
    box->itemTextColor = QColor(153, 153, 153);
    box->itemHighlightTextColor = Qt::white;
    box->popupBgColor = QColor(0, 0, 0, 127);
    box->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    box->setItemMargins(5, 5);
}

// The rate the sample-rate index of the document stands for.
int rateOfIndex(int index)
{
    return static_cast<int>(ZQ640Device::sampleRateOfCode(index));
}

}  // namespace

// The order matters: the boxes must exist before an editor is loaded, because loading calls setCh,
// which uses them, and the editor must have set the window's size before place checks that size
// against the screens.
EffectWindow::EffectWindow(SetupData* doc, IZQMemAPI* mem, EffectGroup group, SMD_FX_TYPE_CATEGORY fxType,
                           MIXER_FX_TYPE_CATEGORY revType, int ch, const QRect& reference)
    : mem_(mem), observer_(new FxMemObserver(this)), doc_(doc), group_(group), fxType_(fxType), revType_(revType)
{
    // Balanced by the Release in the destructor, so the memory interface outlives every use the
    // window makes of it.
    if (mem_)
        mem_->AddRef();
    const bool reverb = group_ == EFFECT_GROUP_AUREL_X;
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::ClickFocus);
    // Both groups stay open for the window's life, so place and the destructor read and write the
    // position keys of this one effect type.
    settings_.beginGroup(GROUP_FX);
    settings_.beginGroup(reverb ? QString(SUBGROUP_AURELX) : QString(SUBGROUP_FX).arg(fxType_));

    setWindowIcon(QIcon(reverb ? QString(AUREL_ICON_IMAGE) : QString(CH_FX_ICON_IMAGE).arg(fxType_)));
    setWindowTitle(reverb ? STR_AUREL_TITLE : STR_CH_FX_TITLE);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    toolbarL_ = QImage(TOOLBAR_L_IMAGE);
    toolbarR_ = QImage(TOOLBAR_R_IMAGE);
    toolbarC_ = QImage(TOOLBAR_C_IMAGE);
    resize(kInitialWidth, kInitialHeight);

    createControls();

    if (reverb) {
        currentCh_ = 0;
        if (mem_) {
            // Registered before the type is read: a change in between is then queued as an event
            // instead of being lost.
            registerObserver(true);
            // Starts from the type the caller gave, so that one stays in use if the call writes
            // nothing.
            uint32_t type = revType_;
            mem_->GetPrm(FxRevType, 0, &type, 0);
            changeRevType(static_cast<int>(type));
        }
        // The one unnamed entry carries the caller's ch, although the reverb edits channel 0;
        // clicked_closeButton reports this value back to the manager.
        chCombo_->addItem(QString(), false, ch);
        chCombo_->setValue(0, false);
    } else {
        currentCh_ = ch;
        loadPlugin(group_);
        if (mem_)
            registerObserver(true);
    }
    if (current_)
        fillPresetCombo();

    new QShortcut(QKeySequence(Qt::ALT + Qt::Key_F), this, SLOT(clicked_menuButton()));
    new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_O), this, SLOT(fileOpen()));
    new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_S), this, SLOT(fileSave()));

    place(reference);

    show();
    setAcceptDrops(true);
    // The argument is not used. The call makes a channel-strip editor take its first sample rate
    // from the model service or the document.
    samplingFrequencyChanged(44100);
    if (doc_) {
        connect(doc_, &SetupData::digitalLayoutChanged, this, &EffectWindow::slotDigitalLayoutChanged);
        connect(doc_, &SetupData::samplingFrequencyChanged, this, &EffectWindow::samplingFrequencyChanged);
    }
}

EffectWindow::~EffectWindow()
{
    settings_.setValue(NS_MySettings::KEY_X, x());
    settings_.setValue(NS_MySettings::KEY_Y, y());
    if (SceneMemory* scenes = doc_ ? doc_->sceneMemory() : nullptr) {
        if (group_ == EFFECT_GROUP_AUREL_X)
            scenes->settingData().reverbPos = pos();
        else
            scenes->settingData().setStripChPos(fxType_, pos());
    }
    // The observer is cut off first, then unregistered while mem_ is still held, and deleted only
    // after that, because the memory keeps a pointer to it until it is unregistered.
    observer_->detach();
    if (mem_) {
        registerObserver(false);
        mem_->Release();
    }
    delete observer_;
    // Only the record and its marker are deleted here; the editor widgets are children of the
    // window and go with it.
    for (Fx* fx : qAsConst(loaded_)) {
        delete fx->marker;
        delete fx;
    }
}

void EffectWindow::createControls()
{
    auto* close = new PushButtonController(this, QPoint(8, 5), CLOSE_IMAGE, true);
    connect(close, qOverload<>(&PushButtonController::clicked), this, &EffectWindow::clicked_closeButton);
    auto* minimize = new PushButtonController(this, QPoint(28, 5), MINIMUM_IMAGE, true);
    connect(minimize, qOverload<>(&PushButtonController::clicked), this, &EffectWindow::clicked_minimizeButton);
    auto* menu = new PushButtonController(this, QPoint(67, 5), FILE_IMAGE, true);
    connect(menu, qOverload<>(&PushButtonController::clicked), this, &EffectWindow::clicked_menuButton);

    chCombo_ = new ComboBoxController(this, QRect(QPoint(87, 5), QPoint(211, 24)), QPoint(105, 0), PULLDOWN_IMAGE,
                                      15, 1, true);
    styleBox(chCombo_);
    chCombo_->popupOffset = QPoint(0, 1);
    // The reverb has a single fixed entry, so there is nothing to choose.
    chCombo_->setEnabled(group_ == EFFECT_GROUP_CHANNEL);
    connect(chCombo_, &ComboBoxController::selected, this, &EffectWindow::selected_chCombo);

    presetCombo_ = new CustomComboBoxController(this, QRect(QPoint(228, 5), QPoint(412, 24)), QPoint(165, 0),
                                                PULLDOWN_IMAGE, 15, 1, true);
    styleBox(presetCombo_);
    presetCombo_->setScrollBar(QSize(185, 326), QRect(QPoint(5, 2), QPoint(160, 320)),
                               QRect(QPoint(167, 3), QPoint(179, 319)), SCROLL_UP_IMAGE, SCROLL_DOWN_IMAGE,
                               HANDLE_TOP_IMAGE, HANDLE_BOTTOM_IMAGE, HANDLE_MIDDLE_IMAGE, HANDLE_GAP_IMAGE, true);
    connect(presetCombo_, &CustomComboBoxController::selected, this, &EffectWindow::selected_presetCombo);
    connect(presetCombo_, &CustomComboBoxController::opening, this, &EffectWindow::refreshPresetCombo);
}

// Without a stored position the window goes below the reference. For one at 100, 50 sized 1200 x
// 700, right() is 1299 and bottom() is 749: a channel strip opens at 100, 750 and a reverb at 887,
// 750. When no screen holds the whole window, it is not moved at all, so a position stored for a
// screen since removed cannot hide it.
void EffectWindow::place(const QRect& reference)
{
    int x = settings_.value(NS_MySettings::KEY_X, NS_MySettings::NO_POSITION).toInt();
    int y = settings_.value(NS_MySettings::KEY_Y, 0).toInt();
    if (x == NS_MySettings::NO_POSITION) {
        x = group_ == EFFECT_GROUP_CHANNEL ? reference.left() : reference.right() - kReverbOffset;
        y = reference.bottom() + 1;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        // Compares with left + width because QRect::right() is one less. On an area 1920 wide
        // starting at 0, a window 421 wide fits up to x = 1499. A window lying across two screens
        // counts as not fitting.
        if (x >= area.left() && x + width() <= area.left() + area.width() && y >= area.top() &&
            y + height() <= area.top() + area.height()) {
            move(x, y);
            return;
        }
    }
}

// Registering and unregistering go through the same lists, so whatever is added here is also
// removed in the destructor. A channel-strip window watches all strips, 3 parameters on 28 strips,
// because its channel box lists every strip with this effect, not just the edited one.
void EffectWindow::registerObserver(bool on)
{
    const auto apply = [this, on](uint16_t prm, uint16_t ch) {
        if (on)
            mem_->RegisterObserver(prm, ch, observer_);
        else
            mem_->UnregisterObserver(prm, ch, observer_);
    };
    if (group_ == EFFECT_GROUP_AUREL_X) {
        apply(FxRevType, 0);
        return;
    }
    for (uint16_t ch = 0; ch < kStrips; ++ch) {
        apply(ChPairOnf, ch);
        apply(ChFxInsPrePatch, ch);
        apply(ChFxInsPostPatch, ch);
    }
}

QRect EffectWindow::referenceRect(const QWidget* reference)
{
    const QWidget* top = reference ? reference->window() : nullptr;
    return top ? QRect(top->x(), top->y(), top->width(), top->height()) : QRect();
}

QString EffectWindow::fxFolder(const QString& applicationDir)
{
    const QDir dir(applicationDir);
    // "/A/Contents/MacOS" gives "/A/Contents/plugins/fx"; any other folder, such as "/opt/mix",
    // gives "/opt/mix/contents/plugins/fx". The comparison is case-sensitive.
    if (dir.dirName() == "MacOS")
        return QDir::cleanPath(dir.filePath("../plugins/fx"));
    return dir.filePath("contents/plugins/fx");
}

void EffectWindow::postClose(EffectWindow* window)
{
    // A plain QEvent, not a QCloseEvent; event() tells the two apart by that. Posting lets the
    // caller finish before the window closes, and Qt takes ownership of the event.
    QCoreApplication::postEvent(window, new QEvent(QEvent::Close));
}

int EffectWindow::effectType() const
{
    return group_ == EFFECT_GROUP_AUREL_X ? static_cast<int>(revType_) : static_cast<int>(fxType_);
}

QWidget* EffectWindow::currentEditor() const { return current_ ? current_->widget : nullptr; }

// --- editor libraries ---

QString EffectWindow::libraryName(EffectGroup group, int type)
{
    // The type is not looked at: one library name stands for all channel-strip types.
    if (group == EFFECT_GROUP_CHANNEL)
        return QStringLiteral("ChannelStrip_ZQ640");
    switch (type) {
    case MIXER_FX_TYPE_HALL:
        return QStringLiteral("RevHall_ZQ640");
    case MIXER_FX_TYPE_ROOM:
        return QStringLiteral("RevRoom_ZQ640");
    case MIXER_FX_TYPE_PLATE:
        return QStringLiteral("RevPlate_ZQ640");
    // An empty name also keeps sayMissing silent.
    default:
        return QString();
    }
}

// Tries the files in the folder until one answers the group's interface with the window's type.
// The expected file name does not select the library; it only decides whose load error is shown.
// On success the editor becomes current_ and joins loaded_; otherwise current_ is left as it was,
// which is why changeRevType clears it beforehand.
void EffectWindow::loadPlugin(EffectGroup group)
{
    const QDir dir(fxFolder(QCoreApplication::applicationDirPath()));
    const QString wanted = libraryName(group, group == EFFECT_GROUP_CHANNEL ? int(fxType_) : int(revType_));
    // Why the library of the wanted name did not load, when it is there.
    QString why;
    // A folder that cannot be read lists as empty: its libraries are not
    // missing, and the person is told why.
    if (DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData())) {
        ::closedir(folder);
    } else {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        sayMissing(wanted, tr("its folder %1 cannot be read (%2)")
                               .arg(QDir::toNativeSeparators(dir.path()), QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
        const QString file = dir.absoluteFilePath(name);
        // Qt's loader would map the segments of a file cut short past its end.
        std::string cut;
        if (!ZQLibraryFileIsWhole(QFile::encodeName(file).toStdString(), cut)) {
            const QString reason = QString::fromStdString(cut);
            qWarning().noquote() << "mixDeck ZQ640: the effect editor library" << file << "is not loaded:" << reason;
            // For a wanted "RevHall_ZQ640" the file "libRevHall_ZQ640.so" matches. Failures of
            // other files reach the log at most, as they do not explain the missing editor.
            if (!wanted.isEmpty() && QFileInfo(name).completeBaseName() == "lib" + wanted)
                why = reason;
            continue;
        }
        // The loader's destructor does not unload the library, so the root object and the editor
        // made from it outlive this loop pass.
        QPluginLoader loader(file);
        QObject* root = loader.instance();
        auto* effect = qobject_cast<IZQEffect*>(root);
        if (!effect) {
            if (!root && !wanted.isEmpty() && QFileInfo(name).completeBaseName() == "lib" + wanted)
                why = loader.errorString();
            continue;
        }
        auto* chFx = qobject_cast<IZQEffectChFx*>(root);
        auto* aurelX = qobject_cast<IZQEffectAurelX*>(root);
        // The interface pointer is tested before its type is asked, so a library of the other
        // group is simply passed over.
        const bool match = group == EFFECT_GROUP_CHANNEL ? chFx && chFx->fxType() == fxType_
                                                         : aurelX && aurelX->revType() == revType_;
        if (!match)
            continue;
        QWidget* widget = effect->create(this, kZQEffectCheck);
        if (!widget)
            continue;
        resizeFrame(effect, widget);
        effect->setMemAPI(mem_);
        auto* fx = new Fx;
        fx->widget = widget;
        fx->marker = new QObject(root);
        fx->effect = effect;
        fx->chFx = chFx;
        fx->aurelX = aurelX;
        // Set before setCh, which would otherwise skip the editor and leave it without a channel.
        current_ = fx;
        setCh(currentCh_);
        loaded_.append(fx);
        // Qt does not show a child added to an already visible window by itself.
        widget->show();
        // One editor per window: a second library of the same type would
        // stack its editor over this one.
        return;
    }
    sayMissing(wanted, why);
}

void EffectWindow::sayMissing(const QString& library, const QString& why)
{
    // Once per library and window: a type switched back and forth is one
    // problem to the person.
    if (library.isEmpty() || saidMissing_.contains(library))
        return;
    saidMissing_.insert(library);
    const QString reason = why.isEmpty() ? QStringLiteral("it is missing") : why;
    qWarning().noquote() << "mixDeck ZQ640: the effect editor library" << library << "could not be loaded:" << reason;
    const QString text =
        why.isEmpty()
            ? tr("The effect editor library (%1) could not be loaded.\nPlease reinstall mixDeck ZQ640.").arg(library)
            : tr("The effect editor library (%1) could not be loaded: %2.\nPlease reinstall mixDeck ZQ640.")
                  .arg(library, why);
    // Not modal: the window may be made from a notification of the memory,
    // and may be closed meanwhile (the box goes with it).
    auto* box = new MyMessageBox(this, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::NoButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// The window is sized first, as the editor is centred by its new width. An editor of 600 x 400
// gives a window of 604 x 436 with the editor at x = 2. One of 300 x 200 is raised to the minimum
// area, giving 421 x 336 and x = 210 - 150 = 60. The minimum width also leaves room for the preset
// box, which ends at 412.
void EffectWindow::resizeFrame(IZQEffect* effect, QWidget* widget)
{
    const QSize size = effect->size();
    editorWidth_ = std::max(size.width(), MIN_EDITOR_WIDTH);
    editorHeight_ = std::max(size.height(), MIN_EDITOR_HEIGHT);
    resize(editorWidth_ + FRAME_WIDTH, editorHeight_ + FRAME_HEIGHT);
    widget->move(width() / 2 - size.width() / 2, EDITOR_TOP);
}

void EffectWindow::changeRevType(int type)
{
    // An unknown type leaves the current editor and its presets in place.
    if (type < MIXER_FX_TYPE_HALL || type > MIXER_FX_TYPE_PLATE)
        return;
    // Set before any loading, because loadPlugin matches libraries against revType_.
    revType_ = static_cast<MIXER_FX_TYPE_CATEGORY>(type);
    if (current_)
        current_->widget->hide();
    // Editors already created are hidden, not deleted, so returning to an earlier type shows the
    // same widget again without loading a library.
    for (Fx* fx : qAsConst(loaded_)) {
        if (fx->aurelX && fx->aurelX->revType() == type) {
            current_ = fx;
            fx->widget->show();
            resizeFrame(fx->effect, fx->widget);
            fillPresetCombo();
            return;
        }
    }
    // The hidden editor is another type's: it must not take presets.
    current_ = nullptr;
    loadPlugin(group_);
    fillPresetCombo();
}

// --- channel ---

void EffectWindow::setCh(int ch)
{
    // The selection is cleared first, so a channel with no remembered preset, or one whose preset
    // is no longer in the box, shows none.
    presetCombo_->setValue(-1, false);
    const auto preset = presetPerCh_.constFind(ch);
    if (preset != presetPerCh_.constEnd()) {
        for (int i = 0; i < presetCombo_->count(); ++i) {
            if (presetCombo_->itemVal(i).toString().compare(*preset, Qt::CaseInsensitive) == 0) {
                presetCombo_->setValue(i, false);
                break;
            }
        }
    }
    currentCh_ = ch;
    if (current_) {
        if (group_ == EFFECT_GROUP_AUREL_X) {
            if (current_->aurelX)
                current_->effect->setCh(ch);
            return;
        }
        const bool stereo = doc_ && doc_->isStereo(ch);
        current_->effect->setStereo(stereo);
        EffectManager* manager = doc_ ? doc_->effectManager() : nullptr;
        // A pair is edited through its even strip: for strip 5 of the pair 4/5, the unit is that
        // of strip 4. Without a manager, unit 0 is used.
        current_->effect->setCh(manager ? manager->chEffectID(stereo ? (ch & ~1) : ch) : 0);
    }
    updateChCombo();
}

void EffectWindow::updateChCombo()
{
    EffectManager* manager = doc_ ? doc_->effectManager() : nullptr;
    if (group_ != EFFECT_GROUP_CHANNEL || !mem_ || !manager)
        return;
    const int selected = chCombo_->currentIndex();
    // Read before the box is emptied; it is the strip to report if the edited one gets no entry in
    // the new list.
    const int remembered = selected >= 0 ? chCombo_->itemVal(selected).toInt() : -1;
    chCombo_->clearItem();
    for (int position = 0; position < kLayoutPositions; ++position) {
        const int strip = doc_->getDoDevazNumber(position);
        if (strip == -1)
            break;
        // Lists only strips that have an effect assigned and whose type is the one this window
        // shows.
        if (doc_->chFxTypeStatus(strip) != fxType_ || !manager->isEffectAssigned(strip))
            continue;
        const bool stereo = doc_->isStereo(strip);
        if (stereo && (strip & 1))
            continue;
        chCombo_->addItem(doc_->GetChannelName(strip, stereo), false, strip);
        // A pair's one entry stands for both of its strips.
        if (strip == currentCh_ || (stereo && strip == (currentCh_ & ~1)))
            chCombo_->setValue(chCombo_->count() - 1, false);
    }
    chCombo_->update();
    // The edited strip no longer has an entry, for example because its effect was removed, so the
    // manager is told that editing ended. On the first fill nothing was selected before, and no
    // signal goes out.
    if (chCombo_->currentIndex() < 0 && remembered != -1)
        emit closed(remembered, 1, effectType());
}

void EffectWindow::selected_chCombo(int index)
{
    // The strip is read before setCh, which rebuilds the box and may give it another index.
    const int ch = chCombo_->itemVal(index).toInt();
    setCh(ch);
    emit changedCh(ch);
}

void EffectWindow::slotDigitalLayoutChanged() { updateChCombo(); }

int EffectWindow::documentRate() const { return rateOfIndex(doc_ ? doc_->samplingFrequency() : 0); }

// The rate passed in is ignored. The model service is asked first; if it is absent, fails or
// reports 0, the document's rate is used.
void EffectWindow::samplingFrequencyChanged(int)
{
    if (group_ != EFFECT_GROUP_CHANNEL || !current_)
        return;
    unsigned int rate = 0;
    IModelService* service = doc_ ? doc_->modelService() : nullptr;
    if (!service || service->GetSampleRate(&rate) != S_OK || rate == 0)
        rate = static_cast<unsigned int>(documentRate());
    current_->effect->setFs(static_cast<int>(rate));
}

void EffectWindow::customEvent(QEvent* event)
{
    // Changes still queued for a window that has closed are not its own.
    if (event->type() != FxEvent::kType || closed_)
        return;
    const auto* change = static_cast<FxEvent*>(event);
    switch (change->prmId()) {
    case ChPairOnf:
    case ChFxInsPrePatch:
    case ChFxInsPostPatch:
        // The value in the event is not used: pairing, DSP unit and channel list are all read
        // afresh, so several queued changes end in the current state.
        setCh(currentCh_);
        break;
    case FxRevType:
        changeRevType(static_cast<int>(change->value()));
        break;
    default:
        // A change of any parameter not handled above hides the window and reports it closed.
        clicked_closeButton();
        break;
    }
}

// --- window ---

void EffectWindow::clicked_closeButton()
{
    // Only hides the window and emits the signal; it does not call close() itself.
    hide();
    const int selected = chCombo_->currentIndex();
    if (selected < 0) {
        // Told even so, or the manager would keep a window that is gone.
        emit closed(currentCh_, 1, effectType());
        return;
    }
    const int ch = chCombo_->itemVal(selected).toInt();
    // A pair's entry always carries the even strip, so ch + 1 is its partner: for the pair 4/5,
    // strip 5 is reported and then strip 4.
    if (doc_ && doc_->isStereo(ch))
        emit closed(ch + 1, 1, effectType());
    emit closed(ch, 1, effectType());
}

void EffectWindow::clicked_minimizeButton() { showMinimized(); }

void EffectWindow::clicked_menuButton()
{
    QMenu menu(this);
    menu.setFont(NS_AppFonts::fontEbm8Exp);
    if (QStyle* style = NS_ZQUtilities::menuStyle())
        menu.setStyle(style);
    menu.addAction(tr("&Open"), this, &EffectWindow::fileOpen, QKeySequence(Qt::CTRL + Qt::Key_O));
    menu.addAction(tr("&Save"), this, &EffectWindow::fileSave, QKeySequence(Qt::CTRL + Qt::Key_S));
    menu.setCursor(QCursor(QPixmap(CURSOR_IMAGE), 0, 0));
    menu.exec(mapToGlobal(QPoint(66, 25)));
}

bool EffectWindow::event(QEvent* event)
{
    // A bare close event posted to the window (the device was lost) closes
    // it as its close button would; Qt would only run closeEvent.
    if (event->type() == QEvent::Close && !dynamic_cast<QCloseEvent*>(event)) {
        // close() sends a real QCloseEvent, which fails the test above and goes on to closeEvent,
        // so this does not recurse. It also honours WA_DeleteOnClose.
        close();
        return true;
    }
    return QMainWindow::event(event);
}

void EffectWindow::closeEvent(QCloseEvent* event)
{
    // Runs before the connections are cut and closed_ is set.
    clicked_closeButton();
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Gone for the user: the document and the memory reach it no more.
    closed_ = true;
    observer_->detach();
    if (doc_)
        doc_->disconnect(this);
}

void EffectWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    update();
}

void EffectWindow::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRect(event->rect());
    // The three pieces together span editorWidth_ from x = 2. The middle one starts at a fixed 7,
    // which fits a left image 5 pixels wide, while the right one follows the image's real width.
    const int middle = editorWidth_ - toolbarL_.width() - toolbarR_.width();
    p.drawImage(2, 2, toolbarL_);
    p.drawImage(QRect(7, 2, middle, kToolbarHeight), toolbarC_);
    p.drawImage(toolbarL_.width() + middle + 2, 2, toolbarR_);
    // Black ground behind the controls: close and minimise, file button with channel box, and
    // preset box. These rectangles repeat positions from createControls and must move with them.
    for (const QRect& r : {QRect(QPoint(8, 5), QPoint(46, 24)), QRect(QPoint(67, 5), QPoint(211, 24)),
                           QRect(QPoint(228, 5), QPoint(412, 24))})
        p.fillRect(r, Qt::black);
}

void EffectWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The window has no system frame, so dragging is done here. The press point is kept relative
    // to the window: pressed at 30, 10, with the pointer later at 500, 300 on the screen, the
    // window moves to 470, 290.
    dragging_ = true;
    dragX_ = event->pos().x();
    dragY_ = event->pos().y();
}

void EffectWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The button state is checked too, so a release that never arrived does not leave the window
    // following the pointer.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - QPoint(dragX_, dragY_));
}

void EffectWindow::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }
