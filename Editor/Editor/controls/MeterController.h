// The application's segment level meter: one value pair of the device's
// meter blocks shown as a lit bar (first value) and a single lit mark
// (second value), cut out of a lit image over a background. The library
// pushes whole blocks to the meter's observer on its own thread; there the
// pair is turned into segment counts, and only a changed count is handed to
// the GUI thread: one posted MeterEvent carries every meter changed by a block.
// Once painted whole over an opaque background, the meter keeps a copy of
// what lies beneath it and paints that itself: a changed count then repaints
// the meter alone, not the widgets under it. A repaint of those widgets next
// to the meter, a move or a new show take the copy again.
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
class QPainter;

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

    // [main thread] Shows meter index `index` (0-31) of the blocks of
    // `service`: cancels an earlier observer, requests a new one. With a
    // null service only the index changes. The stream itself is started
    // by the page manager.
    void setMeterObserver(unsigned short index, IModelService* service);
    // [meter delivery thread] Hands the meter's pair of a block to the GUI
    // thread when its segment counts differ from the last pair handed over.
    // A block too short to hold the pair shows nothing.
    void notifyMeter(const unsigned int* block, unsigned int count);
    // [main thread] Stores the pair; repaints when a segment count changed.
    void setValue(int first, int second);

    int firstCount() const { return firstCount_; }
    int secondCount() const { return secondCount_; }
    unsigned short meterIndex() const { return index_.load(); }

    // [main thread] Whether the meter paints what lies beneath it itself.
    bool paintsUnderItself() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class MeterHub;

    // Copies what the widgets under the meter have just painted, when the
    // whole meter is being painted into its window's backing store.
    void takeUnder(QPainter& painter, const QPaintEvent* event);
    // Drops the copy of what lies beneath; the next paint, drawn over the
    // widgets under the meter again, takes a new one.
    void dropUnder();

    QWidget* parentWidget_;
    QImage background_;
    QImage lit_;
    // What lies beneath the meter while it paints it itself.
    QImage under_;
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
