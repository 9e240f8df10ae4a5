// Every editor library through the interfaces the application uses: the
// plug-in answers, the editor's binding to the parameter memory, its
// pictures and its reaction to the device.
#include "LibraryFixture.h"

#include "ItemIds.h"

#include <QPainter>
#include <QPluginLoader>

#include <algorithm>

namespace hmxtest {
namespace {

// Keeps the call order and any repeats, since the binding test compares the result with an ordered
// list in which addresses occur twice. Calls on another channel are dropped.
std::vector<int> addressesOf(const std::vector<zqtest::MemCall>& calls, const std::string& op, int channel)
{
    std::vector<int> out;
    for (const zqtest::MemCall& c : calls)
        if (c.op == op && c.channel == channel)
            out.push_back(c.prmId);
    return out;
}

// Each build must offer just one of the two type interfaces. The cast and the lookup by interface
// id are both checked, because qobject_cast relies on that id string.
TEST_P(LibraryTest, AnswersItsInterfacesAndItsType)
{
    const Build& b = GetParam();
    auto* chFx = qobject_cast<IZQEffectChFx*>(root);
    auto* aurelX = qobject_cast<IZQEffectAurelX*>(root);
    EXPECT_NE(root->qt_metacast("IZQEffect/1.0"), nullptr);
    if (b.channelStrip) {
        ASSERT_NE(chFx, nullptr);
        EXPECT_EQ(chFx->fxType(), 0);
        EXPECT_EQ(aurelX, nullptr);
        EXPECT_EQ(root->qt_metacast("IZQEffectAurelX/1.0"), nullptr);
    } else {
        ASSERT_NE(aurelX, nullptr);
        EXPECT_EQ(aurelX->revType(), b.revType);
        EXPECT_EQ(chFx, nullptr);
        EXPECT_EQ(root->qt_metacast("IZQEffectChFx/1.0"), nullptr);
    }
    EXPECT_STREQ(root->metaObject()->className(), b.name);
    // Qt keeps one root object per loaded library, so a second loader on the same path gets the
    // first one's object. Whatever that object remembers is therefore shared by everyone who loads
    // the library.
    QPluginLoader again(libraryPath(b));
    EXPECT_EQ(again.instance(), root) << "one plug-in object per library";
}

TEST_P(LibraryTest, WithoutAnEditorCallsAreHarmlessAndIdsAreKnown)
{
    const Build& b = GetParam();
    // A window closed earlier took its editor with it.
    QWidget* first = effect->create(window.get(), kZQEffectCheck);
    ASSERT_NE(first, nullptr);
    // Deletes the editor while the plug-in object lives on, so the calls below reach an object
    // that once had an editor, not a fresh one.
    window.reset();
    window = std::make_unique<QWidget>();

    std::vector<Ostrel::FUID> uids;
    effect->loadUids(uids);
    EXPECT_EQ(uids, b.uids);
    EXPECT_EQ(effect->uid(), b.uids.front());
    EXPECT_EQ(effect->size(), QSize(0, 0));
    EXPECT_EQ(effect->getQpxComponent(), nullptr);
    effect->setMemAPI(&mem);
    effect->setCh(3);
    effect->setStereo(true);
    effect->setFs(48000);
    // Still the first id although setStereo(true) came before: with no editor the call leaves the
    // answer as it was.
    EXPECT_EQ(effect->uid(), b.uids.front());
    EXPECT_TRUE(mem.calls().empty());
}

TEST_P(LibraryTest, AWrongCheckValueGivesNoEditor)
{
    for (quint16 check : {quint16(0), quint16(kZQEffectCheck ^ 1), quint16(0xFFFF)}) {
        // Skips a listed value that happens to equal the real check value, which would rightly
        // give an editor.
        if (check == kZQEffectCheck)
            continue;
        EXPECT_EQ(effect->create(window.get(), check), nullptr) << check;
    }
    // A refused create must also leave no half-built widget behind in the window.
    EXPECT_TRUE(window->findChildren<QWidget*>().isEmpty());
}

TEST_P(LibraryTest, SetChRegistersAndReadsEveryAddressInOrder)
{
    const Build& b = GetParam();
    const int ch = b.channelStrip ? 3 : 0;
    ASSERT_NE(open(ch), nullptr);
    const std::vector<zqtest::MemCall> calls = mem.calls();
    EXPECT_EQ(addressesOf(calls, "RegisterObserver", ch), b.bound);
    // Each address read twice in a row: its range and value, then the
    // value applied. The spot data is not read as a value.
    std::vector<int> read;
    // Bound addresses A, B give the expected reads A, A, B, B.
    for (int address : b.bound)
        if (address != MorphSystemName)
            read.insert(read.end(), {address, address});
    std::vector<int> got = addressesOf(calls, "GetPrm", ch);
    std::string extra;
    for (size_t i = read.size(); i < got.size(); ++i)
        extra += std::to_string(got[i]) + " ";
    // Only surplus reads at the end are cut, and only for the channel strip. A list that is too
    // short keeps its length and fails the comparison, and the reverb has to match exactly.
    if (b.channelStrip && got.size() > read.size())
        got.resize(read.size());  // then what the editor reads of the spot data
    EXPECT_EQ(got, read) << "after the list: " << extra;
    EXPECT_TRUE(mem.writes().empty()) << "binding sends nothing";
    EXPECT_NE(effect->getQpxComponent(), nullptr);
    const QSize size = effect->size();
    EXPECT_EQ(size, editor->size());
    if (b.channelStrip)
        EXPECT_EQ(size, QSize(560, 315));
    else
        EXPECT_GT(size.width() * size.height(), 0);
}

TEST_P(LibraryTest, SetChMovesTheObserversToTheNewChannel)
{
    const Build& b = GetParam();
    if (!b.channelStrip)
        GTEST_SKIP() << "the reverb has one channel";
    ASSERT_NE(open(2), nullptr);
    effect->setCh(5);
    // The meter registration is not tied to a channel, so a channel change must neither add a
    // second one nor lose the first.
    EXPECT_EQ(mem.meterObserverCount(), 1) << "one meter registration, whatever the channel changes";
    for (int address : b.bound) {
        EXPECT_EQ(mem.observerCount(uint16_t(address), 2), 0) << address;
        EXPECT_EQ(mem.observerCount(uint16_t(address), 5), 1) << address;
    }
}

TEST_P(LibraryTest, ClosingTheWindowUnregistersAndReleasesEverything)
{
    // Taken before the editor exists, so the later comparison shows whether closing the window
    // gave back every reference the editor took.
    const int refs = mem.refCount();
    ASSERT_NE(open(1), nullptr);
    EXPECT_GT(mem.observerCount(), 0);
    window.reset();
    EXPECT_EQ(mem.observerCount(), 0);
    EXPECT_EQ(mem.meterObserverCount(), 0);
    EXPECT_EQ(mem.refCount(), refs);
    EXPECT_EQ(effect->size(), QSize(0, 0)) << "the plug-in object forgets a deleted editor";
}

TEST_P(LibraryTest, DrawsItsPicturesWithoutTheKeyColour)
{
    ASSERT_NE(open(0), nullptr);
    const QImage image = shot();
    ASSERT_FALSE(image.isNull());
    // The reverb's graph draws its curve in magenta on purpose; its
    // pictures and the channel strip's show none.
    QImage outsideGraph = image;
    // Only the copy is cleared; the colour and transparency counts below still see the whole
    // picture. The rectangle includes both corner points, so it covers 505 x 373 pixels.
    if (!GetParam().channelStrip) {
        QPainter clear(&outsideGraph);
        clear.setCompositionMode(QPainter::CompositionMode_Clear);
        clear.fillRect(QRect(QPoint(13, 30), QPoint(517, 402)), Qt::transparent);
    }
    EXPECT_EQ(countRgb(outsideGraph, qRgb(255, 0, 255)), 0);
    // Something is drawn: many colours, few transparent pixels.
    QSet<QRgb> colours;
    int transparent = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
            transparent += qAlpha(image.pixel(x, y)) == 0;
        }
    EXPECT_GT(colours.size(), 20);
    // Every third pixel in both directions is about a ninth of the picture, so the limit is a
    // tenth of the samples. At 560 x 315 that is 176400 / 9 / 10 = 1960 transparent pixels out of
    // 19635 looked at.
    EXPECT_LT(transparent, image.width() * image.height() / 9 / 10);
    image.save(QString("%1/%2-editor.png").arg(QString::fromLocal8Bit(qgetenv("HMX_ARTIFACTS")), GetParam().name));
}

TEST_P(LibraryTest, ADeviceChangeRepaintsTheEditorOnTheGuiThread)
{
    const Build& b = GetParam();
    const int ch = b.channelStrip ? 1 : 0;
    // The compressor's drive or the reverb time, from its minimum to its maximum.
    const uint16_t address = b.channelStrip ? FxCompDrive : FxRevTime;
    const zqtest::ParamSpec spec = mem.spec(address);
    // Set before the editor opens, so that its first picture already shows the minimum and the
    // jump to the maximum has to change it.
    mem.preset(address, uint16_t(ch), uint32_t(spec.min));
    ASSERT_NE(open(ch), nullptr);
    const QImage before = shot();
    mem.deviceChange(address, uint16_t(ch), uint32_t(spec.max));
    EXPECT_TRUE(settle([&] { return shot() != before; })) << "the editor follows the device";
    // An editor that answered a device change with a write would echo each value back to its
    // sender.
    EXPECT_TRUE(mem.writes().empty()) << "a device change is not sent back";
}

TEST_P(LibraryTest, TheComponentSavesAndRestoresTheEditorsState)
{
    const Build& b = GetParam();
    ASSERT_NE(open(0), nullptr);
    Ostrel::Qpx::IComponent* component = effect->getQpxComponent();
    ASSERT_NE(component, nullptr);
    MemStream saved;
    ASSERT_EQ(component->getState(&saved), Ostrel::resultOk);
    // Four leading bytes and four per value: 4 + 4 * 22 = 92 bytes for the channel strip, with the
    // chunk following up to 812, and 4 + 4 * 12 = 52 for the reverb.
    const size_t params = b.channelStrip ? 22 : 12;
    ASSERT_GE(saved.data.size(), 4 + 4 * params);
    if (b.channelStrip) {
        EXPECT_EQ(saved.data.size(), 4 + 4 * params + 720) << "the 720-byte chunk follows the values";
        EXPECT_EQ(std::string(saved.data.begin() + 4 + 4 * params, saved.data.begin() + 4 + 4 * params + 4), "CHST");
    } else {
        EXPECT_EQ(saved.data.size(), 4 + 4 * params);
    }
    // Forgets the calls made while opening and saving, so that the writes listed below come from
    // setState alone.
    mem.clearCalls();
    saved.position = 0;
    ASSERT_EQ(component->setState(&saved), Ostrel::resultOk);
    // Every device parameter goes to the memory once, the bypass never.
    std::vector<int> written;
    for (const zqtest::MemCall& c : mem.writes())
        written.push_back(c.prmId);
    // The bypass is the last entry of the channel strip's bound list, so it has to be removed
    // before sorting moves it.
    std::vector<int> expected = b.bound;
    if (b.channelStrip)
        expected.pop_back();
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    // std::unique drops only neighbouring repeats, hence the sort first. What is compared is the
    // set of addresses written, not their order.
    written.erase(std::unique(written.begin(), written.end()), written.end());
    EXPECT_EQ(written, expected);
}

// Runs every test above once per entry of builds(), so a library added there is covered without a
// new test.
INSTANTIATE_TEST_SUITE_P(Builds, LibraryTest, ::testing::ValuesIn(builds()), buildName);

}  // namespace
}  // namespace hmxtest
