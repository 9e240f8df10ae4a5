#include "HmxEditor.h"

#include "HmxObservers.h"
#include "YM7QCanvasImp.h"
#include "YM7QEventImp.h"
#include "HmxDeviceStorage.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YPane.h"
#include "module/MyQpxComponent.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Writes of one address waiting for the memory's report.
constexpr size_t kMaxOwnWrites = 64;

// One timer ticks every open editor, those of every editor library: each
// keeps its rate, and the application wakes once a tick for all of them.
// The libraries share it through the application object, under this name,
// with the number of editors on it in a property.
const char* const kIdleTimerName = "hmx editors idle timer";
const char* const kIdleTimerUsers = "editors";

QTimer* sharedIdleTimer()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* timer = app->findChild<QTimer*>(kIdleTimerName, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(app);
        timer->setObjectName(kIdleTimerName);
        timer->setInterval(NS_HmxEditor::kTimerMs);
        timer->setProperty(kIdleTimerUsers, 0);
    }
    return timer;
}

} // namespace

HmxEditor::HmxEditor(QWidget* parent) : QWidget(parent), mWrapper(this)
{
    mClock.start();
    mObserver = new MemObserver(this);
}

HmxEditor::~HmxEditor()
{
    leaveIdleTimer();
    // Subclasses have unregistered the observers by now. Qt deletes the
    // events still queued for this widget after this destructor; they were
    // made under the lock.
    { std::lock_guard<std::mutex> lock(mInboxLock); }
    delete mObserver;
    mObserver = nullptr;
    if (mComponent)
        mComponent->release();
    mComponent = nullptr;
    qrpTerm();
    // mWrapper closes the GUI editor and disposes of the effect.
}

void HmxEditor::attach(YEffect* effect, HmxStorageAccess* storage, YGuiEditor* editor)
{
    mEffect = effect;
    mStorage = storage;
    mEditor = editor;
    mWrapper.SetEffect(effect);
    mWrapper.SetParameterStorage(storage);
    mWrapper.SetGuiEditor(editor);
}

void HmxEditor::qrpInit(int width, int height)
{
    qrpTerm();
    mCanvasImp = new YM7QOnscreenCanvasImp(YRect{0, 0, width, height});
    mCanvas = new YOnscreenCanvas(mCanvasImp);
    resize(width, height);
    joinIdleTimer();
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

void HmxEditor::joinIdleTimer()
{
    QTimer* timer = sharedIdleTimer();
    if (!timer || mOnIdleTimer)
        return;
    mOnIdleTimer = true;
    connect(timer, &QTimer::timeout, this, &HmxEditor::idleTick);
    timer->setProperty(kIdleTimerUsers, timer->property(kIdleTimerUsers).toInt() + 1);
    if (!timer->isActive())
        timer->start();
}

void HmxEditor::leaveIdleTimer()
{
    if (!mOnIdleTimer)
        return;
    mOnIdleTimer = false;
    QTimer* timer = sharedIdleTimer();
    if (!timer)
        return;
    disconnect(timer, &QTimer::timeout, this, &HmxEditor::idleTick);
    const int users = timer->property(kIdleTimerUsers).toInt() - 1;
    timer->setProperty(kIdleTimerUsers, users > 0 ? users : 0);
    if (users <= 0)
        timer->stop();
}

void HmxEditor::qrpTerm()
{
    delete mCanvas;
    mCanvas = nullptr;
    delete mCanvasImp;
    mCanvasImp = nullptr;
}

void HmxEditor::setMemAPI(IZQMemAPI* api)
{
    mMem = api;
    if (mStorage)
        mStorage->SetMemAPI(api);
    makeComponent();
}

void HmxEditor::makeComponent()
{
    if (mComponent)
        mComponent->release();
    mComponent = nullptr;
    auto* storage = mStorage ? dynamic_cast<YM7QParameterStorage*>(mStorage->Storage()) : nullptr;
    if (mMem && mEffect && storage)
        mComponent = new MyQpx::Component(mMem, mEffect, storage, uint16_t(mChannel));
}

Ostrel::Qpx::IComponent* HmxEditor::component() const { return mComponent; }

QString HmxEditor::stateRefusal() const
{
    return mComponent ? QString::fromStdString(mComponent->refused()) : QString();
}

void HmxEditor::setCh(int ch)
{
    mPreviousChannel = mChannel;
    mChannel = ch;
    if (mStorage)
        mStorage->SetCh(ch);
    if (mComponent)
        makeComponent();
}

void HmxEditor::unbind(const std::vector<int>& addresses, int channel)
{
    if (!mMem || !mObserver)
        return;
    for (int address : addresses)
        mMem->UnregisterObserver(uint16_t(address), uint16_t(channel), mObserver);
}

void HmxEditor::rebind(const std::vector<int>& addresses)
{
    if (!mMem || !mStorage || !mObserver)
        return;
    unbind(addresses, mPreviousChannel);
    for (int address : addresses) {
        mMem->RegisterObserver(uint16_t(address), uint16_t(mChannel), mObserver);
        mStorage->UpdateM7QParameterInfo(address);
        long index = mStorage->M7QIndexToQRPIndex(address);
        if (mEditor)
            mEditor->SetEditorProperty(kQRP_EditorProperty_ParameterInfoChanged, &index);
        uint32_t value = 0;
        mMem->GetPrm(uint16_t(address), uint16_t(mChannel), &value, 0);
        parameterChanged(address, int(value));
    }
}

void HmxEditor::setFs(int rate)
{
    if (mEffect)
        mEffect->SetSampleRate(double(rate));
}

void HmxEditor::parameterNotifier(int address, int value)
{
    if (!mMem || address == -1)
        return;
    // The memory reports a write only when it changes what it holds, and
    // then reports what it holds (clipped). A write it does not report (a
    // drag writing one value twice, a default the dial has already) must
    // not wait for a report: it would swallow a later change to that value.
    const uint16_t id = uint16_t(address), ch = uint16_t(mChannel);
    uint32_t before = 0, after = 0;
    const bool known = mMem->GetPrm(id, ch, &before, 0) == S_OK;
    mMem->SetPrm(id, ch, uint32_t(value), 0, 0, true);
    if (mMem->GetPrm(id, ch, &after, 0) == S_OK && !(known && after == before)) {
        // A memory that never reports back must not make the list grow.
        std::deque<uint32_t>& own = mOwnWrites[address];
        if (own.size() >= kMaxOwnWrites)
            own.pop_front();
        own.push_back(after);
    }
    parameterChanged(address, value);
}

bool HmxEditor::alreadyApplied(int address, uint32_t value)
{
    // The memory reports what it holds when it gets round to it: after
    // quick writes an older value may still come back, and several
    // writes may come back as the last one.
    const auto own = mOwnWrites.find(address);
    if (own != mOwnWrites.end()) {
        std::deque<uint32_t>& values = own->second;
        const auto it = std::find(values.begin(), values.end(), value);
        if (it != values.end()) {
            values.erase(values.begin(), it + 1);
            return true;
        }
    }
    // Values the effect holds already, from a state it loaded for
    // instance: applying one again can only undo what came after it (the
    // morph position recomputes the values it blends).
    if (!mStorage || !mEffect)
        return false;
    const int index = mStorage->M7QIndexToQRPIndex(address);
    YParameterStorageBase* storage = mStorage->Storage();
    if (index < 0 || index >= storage->GetNumParameters())
        return false;
    const float held = storage->NormalizedToYLib(index, storage->GetNormalizedValue(index));
    return std::lround(held) == long(int32_t(value));
}

void HmxEditor::parameterChanged(int address, int value)
{
    if (!mStorage || !mEffect)
        return;
    const int index = mStorage->M7QIndexToQRPIndex(address);
    if (index == -2) {
        InvalidParameterChanged(address, value);
        return;
    }
    mEffect->DoSetParameter(index, mStorage->Storage()->YLibToNormalized(index, float(value)));
    Q_EMIT parameterApplied(address, value);
    PostUpdateEvent();
}

void HmxEditor::meterChanged(const uint32_t*, uint32_t) { PostUpdateEvent(); }

void HmxEditor::parameterInfoChanged(bool inside)
{
    mHovered = -1;
    if (!inside || !mEditor || !mStorage)
        return;
    YPane* pane = mEditor->GetPaneByMouseDragged();
    if (!pane)
        pane = mEditor->GetPaneByMouseOver();
    if (pane)
        mHovered = mStorage->QRPIndexToM7QAddress(pane->GetTag());
}

float HmxEditor::M7QMeterToQRPMeter(int value) { return float(value & 0x7F) / 127.0f; }

void HmxEditor::PostUpdateEvent()
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    QCoreApplication::postEvent(this, new QEvent(NS_AppEvents::kEditorUpdate));
}

void HmxEditor::postParameterChanged(int address, uint32_t value)
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    mChanges.emplace_back(address, value);
    // One event for all the changes that arrive before the GUI takes them.
    if (!mChangesPosted) {
        mChangesPosted = true;
        QCoreApplication::postEvent(this, new QEvent(NS_AppEvents::kParamChange));
    }
}

void HmxEditor::postMeterChanged(const unsigned int* values, unsigned int count)
{
    std::lock_guard<std::mutex> lock(mInboxLock);
    // Blocks that arrive faster than the GUI takes them replace each other.
    mMeterBlock.assign(values, values + (values ? count : 0));
    if (!mMeterPosted) {
        mMeterPosted = true;
        QCoreApplication::postEvent(this, new QEvent(NS_AppEvents::kMeter));
    }
}

void HmxEditor::customEvent(QEvent* event)
{
    // The lock before the event is read (see mInboxLock); released before
    // the effect is touched.
    std::unique_lock<std::mutex> lock(mInboxLock);
    const QEvent::Type type = event->type();
    if (type == NS_AppEvents::kParamChange) {
        std::vector<std::pair<int, uint32_t>> changes;
        changes.swap(mChanges);
        mChangesPosted = false;
        lock.unlock();
        for (const auto& [address, value] : changes) {
            if (!alreadyApplied(address, value))
                parameterChanged(address, int(value));
        }
    } else if (type == NS_AppEvents::kMeter) {
        std::vector<uint32_t> block;
        block.swap(mMeterBlock);
        mMeterPosted = false;
        lock.unlock();
        meterChanged(block.data(), uint32_t(block.size()));
    } else {
        lock.unlock();
        if (type == NS_AppEvents::kEditorUpdate)
            updateIfWanted();
        else
            QWidget::customEvent(event);
    }
}

// --- input ---

void HmxEditor::refreshInput(const QPoint* point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Without an event's point the pointer is where the last event left it:
    // asking the display server would be a round trip on every tick.
    if (point)
        mPoint = YPoint{point->x(), point->y()};
    mButtons = YM7QInput::buttons(buttons);
    mModifiers = YM7QInput::modifiers(modifiers);
}

void HmxEditor::refreshInput()
{
    refreshInput(nullptr, QApplication::mouseButtons(), QApplication::keyboardModifiers());
}

void HmxEditor::updateIfWanted()
{
    if (mEditor && mEditor->GetUpdateFlag())
        update();
}

void HmxEditor::pressed(QMouseEvent* event, bool doubleClick)
{
    const QPoint p = event->pos();
    refreshInput(&p, event->buttons(), event->modifiers());
    // The framework opens text entry on a double-click.
    if (doubleClick)
        mButtons |= kQRP_ButtonDoubleClick;
    if (!mEditor)
        return;
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    const unsigned long time = imp.GetTime();
    mEditor->SetDialEditMode(0);
    mEditor->SetSliderEditMode(1);
    YPane* pane = mEditor->DoHitTest(&ev, mPoint, mButtons, mModifiers, time);
    const int address = pane && mStorage ? mStorage->QRPIndexToM7QAddress(pane->GetTag()) : -1;
    if (address != -1 && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // Control-click: the device default of the current channel.
        uint32_t def = 0;
        bool isSigned = false;
        if (mMem && mMem->GetPrmDef(uint16_t(address), &def, &isSigned, uint16_t(mChannel)) == S_OK)
            parameterNotifier(address, int(def));
    } else {
        mEditor->DoMouseDown(&ev, mPoint, mButtons, mModifiers, time);
    }
    event->accept();
    updateIfWanted();
}

void HmxEditor::mousePressEvent(QMouseEvent* event) { pressed(event, false); }
void HmxEditor::mouseDoubleClickEvent(QMouseEvent* event) { pressed(event, true); }

void HmxEditor::forwardMouse(QMouseEvent* event, MouseHandler handler)
{
    const QPoint p = event->pos();
    refreshInput(&p, event->buttons(), event->modifiers());
    if (!mEditor)
        return;
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    (mEditor->*handler)(&ev, mPoint, mButtons, mModifiers, imp.GetTime());
    updateIfWanted();
}

void HmxEditor::mouseMoveEvent(QMouseEvent* event) { forwardMouse(event, &YGuiEditor::DoMouseDragged); }
void HmxEditor::mouseReleaseEvent(QMouseEvent* event) { forwardMouse(event, &YGuiEditor::DoMouseUp); }

void HmxEditor::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    refreshInput(&p, event->buttons(), event->modifiers());
    if (!mEditor) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const bool horizontal = delta.y() == 0 && delta.x() != 0;
    const long steps = YM7QInput::wheelSteps(horizontal ? delta.x() : delta.y(), horizontal);
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    if (mEditor->DoMouseWheel(&ev, mPoint, steps, imp.GetTime())) {
        setFocus();
        event->accept();
    } else {
        event->ignore();
    }
    updateIfWanted();
}

void HmxEditor::keyPressEvent(QKeyEvent* event)
{
    refreshInput(nullptr, QApplication::mouseButtons(), event->modifiers());
    if (!mEditor) {
        event->ignore();
        return;
    }
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    const bool handled =
        mEditor->DoKeyDown(&ev, 0, mModifiers, YM7QInput::keyCode(event->key()), imp.GetTime());
    event->setAccepted(handled);
    updateIfWanted();
}

void HmxEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || !mEditor) {
        event->ignore();
        return;
    }
    refreshInput(nullptr, QApplication::mouseButtons(), event->modifiers());
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    const bool handled = mEditor->DoKeyUp(&ev, 0, mModifiers, YM7QInput::keyCode(event->key()), imp.GetTime());
    event->setAccepted(handled);
    updateIfWanted();
}

void HmxEditor::focusInEvent(QFocusEvent*) {}

void HmxEditor::focusOutEvent(QFocusEvent*)
{
    if (!mEditor || !mEditor->GetPaneByMouseDragged())
        return;
    refreshInput();
    YM7QEventImp imp(this, &mClock, mPoint, 0, mModifiers);
    YEvent ev(&imp);
    mEditor->DoMouseUp(&ev, mPoint, 0, mModifiers, imp.GetTime());
    updateIfWanted();
}

void HmxEditor::enterEvent(QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        const QPoint p = static_cast<QEnterEvent*>(event)->pos();
        mPoint = YPoint{p.x(), p.y()};
    }
    mInside = true;
    parameterInfoChanged(mInside);
}

void HmxEditor::leaveEvent(QEvent*)
{
    // Off every pane until the pointer comes back.
    mPoint = kPointerAway;
    mInside = false;
    parameterInfoChanged(mInside);
}

void HmxEditor::idleTick()
{
    if (!mEditor)
        return;
    refreshInput();
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    const unsigned long time = imp.GetTime();
    if (mEditor->GetPaneByMouseDragged())
        mEditor->DoMouseDragged(&ev, mPoint, mButtons, mModifiers, time);
    mEditor->DoIdle(&ev, mPoint, mButtons, mModifiers, time);
    parameterInfoChanged(mInside);
    updateIfWanted();
}

void HmxEditor::paintEvent(QPaintEvent* event)
{
    if (!mEditor || !mCanvas)
        return;
    refreshInput();
    YM7QEventImp imp(this, &mClock, mPoint, mButtons, mModifiers);
    YEvent ev(&imp);
    const unsigned long time = imp.GetTime();
    mEditor->DoIdle(&ev, mPoint, mButtons, mModifiers, time);
    // Every pane in the area to repaint draws, not only those that want
    // to: a pane that hid or shrank (a dial's magnifier closing) leaves
    // its old pixels to the panes below it.
    const QRect r = event->rect();
    mEditor->DoUpdate(mCanvas, time, YRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), mCanvasImp->image());
}
