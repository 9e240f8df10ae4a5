// The about page's credits overlay: text lines that fade in and out one
// after another on a 50 ms timer, starting over when all have run.
#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QTimer;

// One credit line: its text, where it stands and when it runs.
struct Egg {
    QString text;
    int y = 0;
    int startTick = 0;  // ticks after the start of a round
    // Opacity 0..255 at `tick` of the round.
    int alphaAt(int tick) const;

    static constexpr int kFadeTicks = 10;
    static constexpr int kHoldTicks = 20;
    static constexpr int kLifeTicks = 2 * kFadeTicks + kHoldTicks;
};

class EasterEgg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 50;
    static constexpr int kLineCount = 15;

    explicit EasterEgg(QWidget* parent);

    const QVector<Egg>& lines() const { return lines_; }
    int tick() const { return tick_; }
    // Ticks in one round.
    int roundLength() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotTick();

private:
    QVector<Egg> lines_;
    QTimer* timer_;
    int tick_ = 0;
};
