/*
 * Carries values both ways between one widget and the parameter memory. setIDs() registers a
 * MemObserver for the pair; its Update() lands in notify(value, text), which posts an event, and
 * customEvent() hands that event to the subclass's notify(ParamChangeEvent*). The user's input
 * goes the other way, through setVal(). The observer must go before the api is released, because
 * unregistering still calls through it.
 */
#include "AbstractController.h"

#include "COleUtility.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdlib>

HRESULT MemObserver::Update(uint16_t, uint16_t, uint32_t value, const uint16_t* text)
{
    // Loaded once, so the check and the call below use the same pointer even if detach() runs in
    // between.
    AbstractController* owner = owner_.load();
    if (!owner)
        return E_FAIL;
    owner->notify(value, text);
    return S_OK;
}

AbstractController::AbstractController(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), parentWidget_(parent)
{
}

AbstractController::~AbstractController()
{
    if (api_.load()) {
        dropObserver();
        releaseApi();
    }
}

void AbstractController::dropObserver()
{
    if (!observer_)
        return;
    // Detached first, and deleted whatever the memory answers: no observer
    // may reach a control that is going away.
    observer_->detach();
    try {
        // Needs the ids the observer was registered with, so setIDs() calls dropObserver() before
        // it overwrites them.
        api_.load()->UnregisterObserver(prmId_, channel_, observer_);
    } catch (...) {
    }
    delete observer_;
    observer_ = nullptr;
}

void AbstractController::releaseApi()
{
    // Null is in place before Release(), so notify() and customEvent() already drop what still
    // arrives.
    IZQMemAPI* old = api_.exchange(nullptr);
    if (old)
        old->Release();
}

void AbstractController::setIDs(uint16_t prmId, uint16_t channel, IZQMemAPI* api)
{
    if (api_.load())
        dropObserver();
    prmId_ = prmId;
    channel_ = channel;
    if (!api) {
        releaseApi();
        return;
    }
    observer_ = new MemObserver(this);
    // Rebinding to the same api, say from channel 3 to 4, swaps only the observer and keeps the
    // one reference held.
    if (api != api_.load()) {
        // The new reference is taken before the old one goes.
        api->AddRef();
        releaseApi();
        api_.store(api);
    }
    // api_ must be set by now: notify() drops every report while it is null, the priming one below
    // included.
    api->RegisterObserver(prmId, channel, observer_);

    // Prime: the first display arrives as a posted event like any change.
    uint32_t value = 0;
    api->GetPrm(prmId, channel, &value, 0);
    uint16_t* text = nullptr;
    api->GetStringFromValue(prmId, channel, value, &text);
    observer_->Update(prmId, channel, value, text);
    std::free(text);
}

void AbstractController::setVal(uint32_t value) const
{
    if (IZQMemAPI* api = api_.load())
        api->SetPrm(prmId_, channel_, value, 0, 0, true);
}

bool AbstractController::getRange(uint32_t* min, uint32_t* max, bool* isSigned) const
{
    IZQMemAPI* api = api_.load();
    if (!api)
        return false;
    bool flag = false;
    // The sign goes to a local first, so isSigned may be null and stays untouched on failure.
    if (api->GetPrmMinMax(prmId_, min, max, &flag) < 0)
        return false;
    if (isSigned)
        *isSigned = flag;
    return true;
}

bool AbstractController::getDefaultValue(uint32_t* value, bool* isSigned) const
{
    IZQMemAPI* api = api_.load();
    if (!api)
        return false;
    bool flag = false;
    if (api->GetPrmDef(prmId_, value, &flag, channel_) < 0)
        return false;
    if (isSigned)
        *isSigned = flag;
    return true;
}

void AbstractController::notify(uint32_t value, const uint16_t* text)
{
    if (!api_.load())
        return;
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new ParamChangeEvent(value, COleUtility::StringFromOle(text)));
}

void AbstractController::draw(QPainter*) {}

void AbstractController::notify(ParamChangeEvent*) {}

void AbstractController::customEvent(QEvent* event)
{
    // Checked again here because an event posted before the control was unbound can still be in
    // the queue.
    if (event->type() != ParamChangeEvent::kType || !api_.load())
        return;
    if (auto* change = dynamic_cast<ParamChangeEvent*>(event))
        notify(change);
}

void AbstractController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(&painter);
    painter.end();
}
