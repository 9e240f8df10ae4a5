// Base of every control that shows and sets one (parameter id, channel) of
// the parameter memory. The control writes through IZQMemAPI when the user
// works it and follows every change the memory reports for its pair; reports
// arrive on the memory's threads and reach the control only as posted
// ParamChangeEvents. Controls never write back what the memory reports.
#pragma once

#include "MemAPI.h"
#include "ParamChangeEvent.h"
#include "UncountedObserver.h"

#include <QWidget>

#include <atomic>
#include <cstdint>

class AbstractController;

// The control's observer. Not reference counted: the control alone decides
// its lifetime, and unregisters it before deleting it.
class MemObserver : public UncountedObserver<IMemObserver> {
public:
    explicit MemObserver(AbstractController* owner) : owner_(owner) {}

    // [memory's thread] Posts the change to the owner; E_FAIL without one.
    HRESULT Update(uint16_t prmId, uint16_t channel, uint32_t value, const uint16_t* text) override;

    // [main thread] Later calls find no owner.
    void detach() { owner_.store(nullptr); }

private:
    std::atomic<AbstractController*> owner_;
};

class AbstractController : public QWidget {
    Q_OBJECT
public:
    explicit AbstractController(QWidget* parent);
    ~AbstractController() override;

    // [main thread] Binds, rebinds or (api null) unbinds; keeps the ids in
    // every case. A bound control holds one reference on its api and shows
    // the pair's current value once posted events are processed.
    void setIDs(uint16_t prmId, uint16_t channel, IZQMemAPI* api);

    uint16_t prmId() const { return prmId_; }
    uint16_t channel() const { return channel_; }
    IZQMemAPI* memApi() const { return api_.load(); }

    // Sends a value of the user's to the device (SetPrm, send); nothing
    // while unbound.
    void setVal(uint32_t value) const;
    // false while unbound or when the memory refuses; outputs then untouched.
    bool getRange(uint32_t* min, uint32_t* max, bool* isSigned) const;
    bool getDefaultValue(uint32_t* value, bool* isSigned) const;

    // [memory's thread] Posts a ParamChangeEvent to this control; touches no
    // widget state.
    void notify(uint32_t value, const uint16_t* text);

protected:
    // Paints the control; the base paints nothing.
    virtual void draw(QPainter* painter);
    // Shows a value the memory reported; the base does nothing.
    virtual void notify(ParamChangeEvent* event);

    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QWidget* parentWidget_;

private:
    // Unregisters and deletes the observer; the api stays bound.
    void dropObserver();
    void releaseApi();

    uint16_t prmId_ = 0;
    uint16_t channel_ = 0;
    // Read on the memory's threads by notify(); written on the GUI thread
    // only while this control has no registered observer.
    std::atomic<IZQMemAPI*> api_{nullptr};
    MemObserver* observer_ = nullptr;
};
