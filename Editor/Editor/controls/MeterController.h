// The application's segment level meter: one value pair of the device's
// meter blocks shown as a lit bar (first value) and a single lit mark
// (second value), cut out of a lit image over a background. The library
// pushes whole blocks to the meter's observer on its own thread; there the
// pair is turned into segment counts, and only a changed count is handed to
// the GUI thread: one posted MeterEvent carries every meter changed by a block.
#pragma once

#include "AppEvents.h"
#include "ModelService.h"
#include "UncountedObserver.h"

#include <QEvent>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdint>

class MeterController;

class MeterHub;

// The meters changed since the last one: their pairs wait at the hub.
class MeterEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = NS_AppEvents::kMeter;

    MeterEvent() : QEvent(kType) {}
};

// The meter's observer. Not reference counted: its meter owns it, and
// cancels it before deleting it.
class MeterObserver : public UncountedObserver<IMeterObserver> {
public:
    explicit MeterObserver(MeterController* meter) : meter_(meter) {}

    // [meter delivery thread] Passes the block to the meter; E_FAIL without one.
    HRESULT Update(const unsigned int* values, unsigned int count) override;

private:
    MeterController* meter_;
};

class MeterController : public QWidget {
    Q_OBJECT
public:
    // Type 0: 30 segments, 1: 37, 2: 53 (low 16 bits). Size of the lit image.
    MeterController(QWidget* parent, const QPoint& pos, const QString& litImage, const QString& backgroundImage,
                    int type);
    // Cancels the observer and releases the service.
    ~MeterController() override;

    // [GUI thread] Shows meter index `index` (0-31) of the blocks of
    // `service`: cancels an earlier observer, requests a new one. With a
    // null service only the index changes. The stream itself is started
    // by the page manager.
    void setMeterObserver(unsigned short index, IModelService* service);
    // [meter delivery thread] Hands the meter's pair of a block to the GUI
    // thread when its segment counts differ from the last pair handed over.
    // A block too short to hold the pair shows nothing.
    void notifyMeter(const unsigned int* block, unsigned int count);
    // [GUI thread] Stores the pair; repaints when a segment count changed.
    void setValue(int first, int second);

    int firstCount() const { return firstCount_; }
    int secondCount() const { return secondCount_; }
    unsigned short meterIndex() const { return index_.load(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* parentWidget_;
    QImage background_;
    QImage lit_;
    int first_ = 0;
    int second_ = 0;
    IModelService* service_ = nullptr;
    MeterObserver* observer_ = nullptr;
    // Read on the delivery thread.
    std::atomic<unsigned short> index_{0};
    int type_;
    // Counts of the last pair handed over (first << 16 | second); only the
    // delivery thread compares, kNone after a change of index.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    std::atomic<uint32_t> delivered_{0};
    MeterHub* hub_;
    unsigned short firstCount_ = 0;
    unsigned short secondCount_ = 0;
};
