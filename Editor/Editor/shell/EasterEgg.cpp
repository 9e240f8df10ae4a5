/*
 * Runs the credits as one endless round. The constructor gives each line a row and a start tick,
 * the timer moves tick_ on and asks for a repaint, and painting derives each line's opacity from
 * that tick alone.
 */
#include "EasterEgg.h"

#include "MainWindow.h"

#include <QPainter>
#include <QTimer>

namespace {

const char* const kCredits[EasterEgg::kLineCount] = {
    "mixDeck ZQ640",
    "Mixer, meters and outputs",
    "Scenes and settings",
    "Parameter memory",
    "System Exclusive protocol",
    "USB bulk transfer",
    "Device hand-over",
    "Channel strip",
    "Focus Blend",
    "Aurel reverb",
    "Hall, Room and Plate",
    "Effect editors",
    "Online updater",
    "Thank you for mixing",
    "Korvane",
};

// Lines follow each other in three columns of five rows.
constexpr int kLineStep = 8;
// Five rows at 8 ticks a line make 40 ticks, exactly one line's life. A line thus starts in its
// row just as the one before it there ends; fewer rows or a shorter step would overlap the texts.
constexpr int kRows = 5;
constexpr int kTop = 40;
constexpr int kRowHeight = 36;

}  // namespace

int Egg::alphaAt(int tick) const
{
    const int t = tick - startTick;
    if (t < 0 || t >= kLifeTicks)
        return 0;
    // Tick 5 gives 127, ticks 10 to 29 give 255, and tick 35 is back at 127.
    if (t < kFadeTicks)
        return 255 * t / kFadeTicks;
    if (t < kFadeTicks + kHoldTicks)
        return 255;
    return 255 * (kLifeTicks - t) / kFadeTicks;
}

EasterEgg::EasterEgg(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    setGeometry(300, 100, 300, 250);
    setFont(MainWindow::FONT_KORVANE_EBM7_REG);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < kLineCount; ++i)
        lines_.append(Egg{QString::fromLatin1(kCredits[i]), kTop + (i % kRows) * kRowHeight, i * kLineStep});
    connect(timer_, &QTimer::timeout, this, &EasterEgg::slotTick);
    timer_->start(kTickMs);
}

// The last line starts at 112, so a round is 152 ticks.
int EasterEgg::roundLength() const { return lines_.last().startTick + Egg::kLifeTicks; }

void EasterEgg::slotTick()
{
    tick_ = (tick_ + 1) % roundLength();
    update();
}

void EasterEgg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const Egg& line : lines_) {
        const int alpha = line.alphaAt(tick_);
        if (alpha == 0)
            continue;
        painter.setPen(QColor(0x99, 0x99, 0x99, alpha));
        painter.drawText(QRect(0, line.y, width(), kRowHeight), Qt::AlignHCenter | Qt::AlignTop, line.text);
    }
}
