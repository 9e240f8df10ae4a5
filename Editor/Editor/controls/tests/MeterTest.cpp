// Meters: the pair a meter picks out of a block, the lit bar and mark it
// draws for each segment count, repaints only on a changed count, and the
// observer's registration with the model service.
#include "MeterController.h"
#include "WidgetTestBase.h"

#include <QCoreApplication>
#include <QPainter>

#include <functional>
#include <memory>
#include <vector>

namespace {

using zqtest::FakeMemAPI;

const QString kSmall = ":/images/zq_640_meter_led_s_on.png";  // 10 x 78, type 1
const QString kLarge = ":/images/zq_640_meter_led_l_on.png";  // 12 x 111, type 2

class CountingMeter : public MeterController {
public:
    using MeterController::MeterController;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        MeterController::paintEvent(event);
    }
};

// A block of 64 words, zero but for the given ones.
std::vector<unsigned int> block(std::initializer_list<std::pair<int, unsigned>> words, size_t size = 64)
{
    // Indices are not checked against the size, so a caller that shortens the block must keep its
    // words inside it: 33 words allow word 32 and no higher.
    std::vector<unsigned int> b(size, 0);
    for (const auto& [i, v] : words)
        b[i] = v;
    return b;
}

// The lit image's rows markY..markY + markH - 1 and the bottom `bar` rows.
QImage expected(const QString& lit, int markY, int markH, int bar)
{
    const QImage image = QImage(lit).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; otherwise the rows outside the
    // mark and the bar would make the comparison random.
    out.fill(Qt::transparent);
    QPainter p(&out);
    // An empty source rectangle would mean the whole image.
    if (markH > 0)
        p.drawImage(QPoint(0, markY), image, QRect(0, markY, image.width(), markH));
    if (bar > 0)
        p.drawImage(QPoint(0, image.height() - bar), image, QRect(0, image.height() - bar, image.width(), bar));
    return out;
}

using MeterTest = zqtest::WidgetTest;

// The first value sets the bar and the second the mark. The bar cases fit 2n - 1 rows for count n:
// 1 gives 1 and 36 gives 71. The mark's top is at that same height, so count 11 puts it at row 78
// - 21 = 57. Count 37 lights the whole column.
TEST_F(MeterTest, BarAndMarkForEachCount)
{
    struct Case {
        const QString& lit;
        int type;
        unsigned first, second;
        int markY, markH, bar;
        const char* why;
    };
    // The last case has a bit above the low 16 set in both values: 65536 + 2026 must count like
    // 2026, and 65536 like 0.
    const Case cases[] = {
        {kSmall, 1, 0, 0, 0, 0, 0, "silence"},
        {kSmall, 1, 2026, 0, 0, 0, 1, "one segment: one row"},
        {kSmall, 1, 2025, 2026, 77, 1, 0, "a mark of count 1 is one row high"},
        {kSmall, 1, 8169, 5098, 78 - 21, 2, 71, "0 dB: 36 segments; mark of 11"},
        {kSmall, 1, 32768, 32768, 0, 5, 78, "over: the whole bar and the top 5 rows"},
        {kLarge, 2, 32768, 40000, 0, 6, 111, "over on a type 2 meter: 6 rows"},
        {kSmall, 1, 65536 + 2026, 65536, 0, 0, 1, "only the low 16 bits count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MeterController meter(page.get(), {10, 21}, c.lit, "", c.type);
        meter.setValue(static_cast<int>(c.first), static_cast<int>(c.second));
        EXPECT_EQ(zqtest::painted(&meter), expected(c.lit, c.markY, c.markH, c.bar));
    }
}

TEST_F(MeterTest, TheBackgroundIsDrawnUnderTheLitParts)
{
    // The background is the lit image itself and no value is set, so the full column can only come
    // from the background.
    MeterController meter(page.get(), {0, 0}, kSmall, ":/images/zq_640_meter_led_s_on.png", 1);
    EXPECT_EQ(zqtest::painted(&meter), QImage(kSmall).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    MeterController unknown(page.get(), {0, 0}, kSmall, "", 3);
    unknown.setValue(32768, 32768);
    EXPECT_EQ(unknown.firstCount(), 0);
    EXPECT_EQ(zqtest::painted(&unknown), expected(kSmall, 0, 0, 0)) << "an unknown type draws nothing";
}

TEST_F(MeterTest, OnlyAChangedCountRepaints)
{
    auto* meter = new CountingMeter(page.get(), {10, 21}, kSmall, "", 1);
    meter->show();
    zqtest::processPosted();
    // show() causes paints of its own; they are processed and discarded here, so that the next
    // count belongs to setValue().
    meter->paints = 0;
    meter->setValue(2100, 0);
    zqtest::processPosted();
    EXPECT_GE(meter->paints, 1);
    meter->paints = 0;
    // The second value goes from 0 to 100, still too low for a segment, so neither count changes.
    meter->setValue(2200, 100);
    zqtest::processPosted();
    EXPECT_EQ(meter->paints, 0) << "2100 and 2200 light the same segment";
    meter->setValue(2200, 2026);
    zqtest::processPosted();
    EXPECT_GE(meter->paints, 1) << "the mark moved";
}

TEST_F(MeterTest, EachIndexReadsItsOwnPairFromTheDeliveryThread)
{
    struct Case {
        unsigned short index;
        int word;
    };
    // Doubling the index gives the word for 0, 7 and 31, but not in the middle: 24 and 25 read
    // words 32 and 34, and 16 reads 36 instead of 32. A plain 2 * index would show other meters'
    // levels there.
    const Case cases[] = {{0, 0}, {7, 14}, {16, 36}, {24, 32}, {25, 34}, {31, 62}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MeterController meter(page.get(), {0, 0}, kSmall, "", 1);
        meter.setMeterObserver(c.index, &mem);
        mem.pushMeter(block({{c.word, 32768}, {c.word + 1, 8169}}));
        EXPECT_EQ(meter.firstCount(), 0) << "nothing before the GUI thread's turn";
        zqtest::processPosted();
        EXPECT_EQ(meter.firstCount(), 37);
        EXPECT_EQ(meter.secondCount(), 36);
    }
}

// Stripes of two colours, a row pair each: what lies under a meter. Counts
// its paints.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* parent) : QWidget(parent) { setGeometry(20, 10, 200, 200); }

    QColor a{200, 40, 40};
    QColor b{40, 40, 200};
    int paints = 0;

    // What it paints at `r`, a rectangle of its own.
    QImage look(const QRect& r) const
    {
        // Left unfilled because draw() covers every pixel.
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        draw(p);
        return image.copy(r);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter p(this);
        draw(p);
    }

private:
    // Shared by paintEvent() and look(), so the expected and the painted picture cannot drift
    // apart. Rows 0 and 1 take b, rows 2 and 3 take a, and the pattern repeats every 4 rows.
    void draw(QPainter& p) const
    {
        for (int y = 0; y < height(); y += 2)
            p.fillRect(0, y, width(), 2, (y / 2) % 2 ? a : b);
    }
};

TEST_F(MeterTest, OverAnOpaqueBackgroundAMeterRepaintsAloneAndLooksTheSame)
{
    auto* backdrop = new Backdrop(page.get());
    auto* meter = new MeterController(backdrop, {30, 40}, kSmall, "", 1);
    backdrop->show();
    meter->show();
    // What the page shows at the meter, and what it should show: the
    // backdrop under the lit parts.
    auto shot = [&] {
        // grab() wants page coordinates, while the meter's geometry() is relative to the backdrop.
        const QRect at(meter->mapTo(page.get(), QPoint(0, 0)), meter->size());
        return page->grab(at).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    auto want = [&](int markY, int markH, int bar) {
        QImage image = backdrop->look(meter->geometry());
        QPainter(&image).drawImage(0, 0, expected(kSmall, markY, markH, bar));
        return image;
    };
    ASSERT_TRUE(zqtest::waitOnGui([&] { return meter->paintsUnderItself(); }, 5000))
        << "after its first whole paint the meter paints what lies beneath it";

    backdrop->paints = 0;
    meter->setValue(32768, 32768);
    zqtest::processPosted();
    // Checked before shot(), because grabbing the page renders the backdrop again and would raise
    // the count.
    EXPECT_EQ(backdrop->paints, 0) << "a changed count repaints the meter alone";
    EXPECT_EQ(shot(), want(0, 5, 78));

    // The meter covers x 30..39 and y 40..117 of the backdrop, so this square does not touch it.
    backdrop->update(QRect(150, 150, 10, 10));
    zqtest::processPosted();
    EXPECT_TRUE(meter->paintsUnderItself()) << "a repaint away from the meter keeps its copy";

    struct Step {
        std::function<void()> change;
        const char* why;
    };
    // The steps build on each other: the move happens over the new colour, and the last step at
    // the new place. Moving down 3 rows shifts the 4-row stripe pattern, so an old copy would be
    // visible.
    const Step steps[] = {
        {[&] {
             backdrop->a = QColor(20, 160, 20);
             backdrop->update();
         },
         "the picture under the meter changed"},
        {[&] { meter->move(31, 43); }, "the meter moved"},
        {[&] {
             meter->hide();
             backdrop->b = QColor(250, 250, 250);
             backdrop->update();
             // Lets the backdrop repaint while the meter is still hidden, so the meter must find
             // out on show() that its copy is old.
             zqtest::processPosted();
             meter->show();
         },
         "the picture changed while the meter was hidden"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        s.change();
        // Both conditions are needed: the flag alone does not prove that the copied picture is the
        // new one.
        EXPECT_TRUE(zqtest::waitOnGui([&] { return meter->paintsUnderItself() && shot() == want(0, 5, 78); }, 5000));
        EXPECT_EQ(shot(), want(0, 5, 78));
    }
}

// Counts the meter events the GUI thread handles.
class MeterEventCounter : public QObject {
public:
    // A filter on the application sees the events of every object in the GUI thread, whichever
    // meter they are sent to. Qt drops the filter when the counter is destroyed.
    MeterEventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == MeterEvent::kType)
            ++events;
        return false;
    }
};

TEST_F(MeterTest, ABlockPostsOneEventAndOnlyForChangedCounts)
{
    std::vector<std::unique_ptr<MeterController>> meters;
    for (unsigned short i = 0; i < 4; ++i) {
        meters.push_back(std::make_unique<MeterController>(page.get(), QPoint(0, 0), kSmall, "", 1));
        meters.back()->setMeterObserver(i, &mem);  // words 2i and 2i+1
    }
    MeterEventCounter counter;
    const auto all = block({{0, 2100}, {2, 2100}, {4, 2100}, {6, 8169}, {7, 2026}});
    mem.pushMeter(all);
    zqtest::processPosted();
    EXPECT_EQ(counter.events, 1) << "four meters changed by one block: one event";
    EXPECT_EQ(meters[3]->firstCount(), 36);
    EXPECT_EQ(meters[3]->secondCount(), 1);

    struct Case {
        std::vector<unsigned int> block;
        int events;
        const char* why;
    };
    // Each case is judged against the block pushed before it, so the order matters. In the third,
    // word 7 goes from 2026 to 5098, which moves meter 3's mark from count 1 to 11; the rest stay
    // on their segments.
    const Case cases[] = {
        {all, 0, "the same block again"},
        {block({{0, 2200}, {2, 2200}, {4, 2200}, {6, 8169}, {7, 2026}}), 0, "other values, the same segments"},
        {block({{0, 2200}, {2, 2200}, {4, 2200}, {6, 8169}, {7, 5098}}), 1, "one mark moved"},
        {block({{0, 2200}, {2, 2200}, {4, 2200}, {6, 8169}, {7, 5098}}), 0, "held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        counter.events = 0;
        mem.pushMeter(c.block);
        zqtest::processPosted();
        EXPECT_EQ(counter.events, c.events);
    }
    EXPECT_EQ(meters[3]->secondCount(), 11);

    // A new index shows its pair even when the counts match the old one's.
    counter.events = 0;
    // Words 0 and 2 both hold 2200, one segment, and the block equals the last one, so the event
    // can only come from the index change.
    meters[0]->setMeterObserver(1, &mem);
    mem.pushMeter(block({{0, 2200}, {2, 2200}, {4, 2200}, {6, 8169}, {7, 5098}}));
    zqtest::processPosted();
    EXPECT_EQ(counter.events, 1);
    EXPECT_EQ(meters[0]->meterIndex(), 1);
    EXPECT_EQ(meters[0]->firstCount(), 1);

    // A meter deleted with its pair still waiting is not touched.
    mem.pushMeter(block({{0, 32768}}));
    // Meter 0 now reads word 2, so each of the four meters falls to zero and has a change pending
    // when it is destroyed.
    meters.clear();
    zqtest::processPosted();
}

TEST_F(MeterTest, AShortBlockShowsNothing)
{
    MeterController meter(page.get(), {0, 0}, kSmall, "", 1);
    meter.setMeterObserver(24, &mem);  // words 32 and 33
    // 33 words end at index 32: the first word of the pair is there and loud, the second is
    // missing. The pair is taken whole or not at all.
    mem.pushMeter(block({{32, 32768}}, 33));
    zqtest::processPosted();
    EXPECT_EQ(meter.firstCount(), 0) << "the block ends before the pair's second word";
    mem.pushMeter(block({{32, 32768}, {33, 32768}}, 34));
    zqtest::processPosted();
    EXPECT_EQ(meter.firstCount(), 37);

    MeterController beyond(page.get(), {0, 0}, kSmall, "", 1);
    beyond.setMeterObserver(32, &mem);
    // Words 0 and 1 are loud, so an index that wrapped round to the first pair would show.
    mem.pushMeter(block({{0, 32768}, {1, 32768}}));
    zqtest::processPosted();
    EXPECT_EQ(beyond.firstCount(), 0) << "index 32 shows nothing";

    MeterObserver orphan(nullptr);
    const unsigned int words[2] = {1, 2};
    EXPECT_EQ(orphan.Update(words, 2), E_FAIL);
    void* out = nullptr;
    EXPECT_EQ(orphan.QueryInterface(IID_IMeterObserver.toCFUUIDBytes(), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(MeterTest, ObserverRegistrationAndReferences)
{
    const int refs = mem.refCount();
    {
        MeterController meter(page.get(), {0, 0}, kSmall, "", 1);
        meter.setMeterObserver(3, nullptr);
        EXPECT_EQ(meter.meterIndex(), 3);
        EXPECT_EQ(mem.meterObserverCount(), 0) << "no service: only the index";
        meter.setMeterObserver(3, &mem);
        meter.setMeterObserver(5, &mem);
        EXPECT_EQ(mem.refCount(), refs + 1) << "the same service takes one reference";
        EXPECT_EQ(mem.meterObserverCount(), 1);
        std::vector<std::string> ops;
        for (const zqtest::MemCall& c : mem.calls())
            ops.push_back(c.op);
        // Changing the index on the same service cancels the old registration before asking for
        // the new one: one request from the first call, then a cancel and a request from the
        // second.
        EXPECT_EQ(ops, (std::vector<std::string>{"RequestMeter", "CancelMeter", "RequestMeter"}));

        FakeMemAPI other;
        meter.setMeterObserver(5, &other);
        EXPECT_EQ(mem.meterObserverCount(), 0) << "cancelled with the service that had it";
        EXPECT_EQ(mem.refCount(), refs);
        EXPECT_EQ(other.meterObserverCount(), 1);
        // other is declared after meter and so is destroyed first. Moving back to mem here keeps
        // the meter's destructor from cancelling with a dead service.
        meter.setMeterObserver(5, &mem);
        EXPECT_EQ(other.meterObserverCount(), 0);
    }
    EXPECT_EQ(mem.meterObserverCount(), 0) << "the meter cancels on its way out";
    EXPECT_EQ(mem.refCount(), refs);
}

}  // namespace
