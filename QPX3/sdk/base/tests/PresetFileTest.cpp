// The preset file: its bytes, chunk order, damaged lists, class ids, meta
// information and program data.
#include "PresetFakes.h"
#include "SdkTestUtil.h"

#include "TestDirs.h"

#include "sdk/base/streams/filestream.h"
#include "sdk/base/streams/presetfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace sdktest;

namespace {

// Saves presets into a MemoryStream and compares the bytes, or builds damaged presets by hand and
// checks how PresetFile reads them. A preset is a 48-byte header, the chunk data back to back, and
// a chunk list found through the offset in the header. The writing tests therefore finish with
// writeChunkList, and the reading tests call readChunkList before they ask for entries. The small
// byte helpers build the expected layout without using the writer under test. kClassDigits has to
// spell the same id as kClass, or the byte comparison fails.
const char kClassDigits[] = "D0DE7A115EED4C0F8A1BC2D3E4F50617";

// Copies the bytes of v as they lie in memory, so the result is little-endian only on a
// little-endian host.
std::string le32(int32 v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string le64(int64 v)
{
    return std::string(reinterpret_cast<const char*>(&v), 8);
}

// Adds up to 4 + 4 + 32 + 8 = 48 bytes, which is why the first chunk is expected at offset 48
// throughout. The list offset is the last field and starts at byte 40.
std::string header(int64 listOffset)
{
    return "QPX3" + le32(1) + kClassDigits + le64(listOffset);
}

// Pins the whole file byte for byte, so a change to a field's width or order fails here even if
// the reader is changed to match.
TEST(PresetLayout, ComponentStateOnlyIsByteExact)
{
    MemoryStream stream;
    FakeComponent component;
    ASSERT_TRUE(PresetFile::savePreset(&stream, kClass, &component));
    const int64 size = int64(component.state.size());
    // The default state has 15 bytes, so the list starts at 48 + 15 = 63. It takes 4 bytes of
    // magic, 4 of entry count and 20 for the one entry, which makes 91 bytes in all.
    std::string expected = header(48 + size) + component.state + "List" + le32(1) + "Comp" + le64(48) + le64(size);
    EXPECT_EQ(expected, stream.data);
    EXPECT_EQ(1, stream.refCount);  // the preset file let go of the stream
}

// Chunks follow each other without padding. With sizes 15, 3 and 7 they start at 48, 63 and 66,
// and the list follows at 73.
TEST(PresetLayout, ChunksInWritingOrder)
{
    MemoryStream stream;
    FakeComponent component;
    FakeController controller;
    // The length -1 has the meta text measured up to its terminator, which gives the 7 bytes
    // expected below.
    ASSERT_TRUE(PresetFile::savePreset(&stream, kClass, &component, &controller, "<meta/>", -1));
    PresetFile pf(&stream);
    ASSERT_TRUE(pf.readChunkList());
    ASSERT_EQ(3, pf.getEntryCount());
    const char* const kIds[] = {"Comp", "Cont", "Info"};
    int64 offset = 48;
    const int64 sizes[] = {15, 3, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(kIds[i]), std::string(pf.at(i).id, 4));
        EXPECT_EQ(offset, pf.at(i).offset);
        EXPECT_EQ(sizes[i], pf.at(i).size);
        offset += sizes[i];
    }
    EXPECT_TRUE(pf.getClassID() == kClass);
    EXPECT_EQ("COMPONENT-STATEctl<meta/>", stream.data.substr(48, 25));
    char meta[32];
    int32 size = 0;
    // With a null buffer only the size is reported, so a caller can allocate first. In the second
    // call size goes in as the capacity and comes back as the number of bytes read.
    ASSERT_TRUE(pf.readMetaInfo(nullptr, size));
    EXPECT_EQ(7, size);
    size = sizeof(meta);
    ASSERT_TRUE(pf.readMetaInfo(meta, size));
    // The string is built from the returned size, so the test does not depend on a terminator in
    // the buffer.
    EXPECT_EQ("<meta/>", std::string(meta, size_t(size)));  // never into the list that follows
}

TEST(PresetLoad, RestoresComponentAndController)
{
    MemoryStream stream;
    FakeComponent saved;
    FakeController savedController;
    ASSERT_TRUE(PresetFile::savePreset(&stream, kClass, &saved, &savedController));

    FakeComponent component;
    FakeController controller;
    // The stream is still where saving left it. loadPreset has to find the header by itself, so
    // callers need not rewind.
    ASSERT_TRUE(PresetFile::loadPreset(&stream, kClass, &component, &controller));
    EXPECT_EQ("COMPONENT-STATE", component.restored);  // the window ends with the chunk
    // The controller receives the component's state as well as its own, so the component chunk is
    // read a second time from its start.
    EXPECT_EQ("COMPONENT-STATE", controller.componentState);
    EXPECT_EQ("ctl", controller.restored);
    // The order matters: the controller first takes over the component's values and then its own
    // state on top of them.
    EXPECT_EQ((std::vector<std::string>{"setComponentState", "setState"}), controller.calls);
}

// A missing "Cont" chunk is no error. The controller still gets the component's state, but
// setState is not called.
TEST(PresetLoad, AFileWithoutControllerStateStillLoadsWithAController)
{
    MemoryStream stream;
    FakeComponent saved;
    ASSERT_TRUE(PresetFile::savePreset(&stream, kClass, &saved));
    FakeComponent component;
    FakeController controller;
    EXPECT_TRUE(PresetFile::loadPreset(&stream, kClass, &component, &controller));
    EXPECT_EQ((std::vector<std::string>{"setComponentState"}), controller.calls);
}

// The class id is compared before any state is handed out, so a refused preset leaves the current
// settings as they were.
TEST(PresetLoad, AnotherClassIsRefusedWithoutTouchingTheComponent)
{
    MemoryStream stream;
    FakeComponent saved;
    ASSERT_TRUE(PresetFile::savePreset(&stream, kClass, &saved));
    FakeComponent component;
    FakeController controller;
    EXPECT_FALSE(PresetFile::loadPreset(&stream, FUID(1, 2, 3, 4), &component, &controller));
    EXPECT_EQ(0, component.setStateCalls);
    EXPECT_TRUE(controller.calls.empty());
}

TEST(PresetLoad, FailuresOfTheParticipants)
{
    MemoryStream stream;
    FakeComponent saved;
    // A component that answers notImplemented to getState still gives a valid preset, while
    // resultFalse further down makes the save fail.
    saved.getResult = notImplemented;  // accepted
    ASSERT_TRUE(PresetFile::savePreset(&stream, kClass, &saved));
    FakeComponent refusing;
    // The preset itself is sound here; the load fails only because the component rejects its
    // state, so that result has to reach the caller.
    refusing.setResult = resultFalse;
    EXPECT_FALSE(PresetFile::loadPreset(&stream, kClass, &refusing));
    EXPECT_FALSE(PresetFile::loadPreset(&stream, kClass, nullptr));
    EXPECT_FALSE(PresetFile::loadPreset(nullptr, kClass, &refusing));

    MemoryStream other;
    FakeComponent failing;
    failing.getResult = resultFalse;
    EXPECT_FALSE(PresetFile::savePreset(&other, kClass, &failing));
    EXPECT_FALSE(PresetFile::savePreset(&other, kClass, nullptr));
}

// A component-only preset (10 bytes of state) with list as its chunk list,
// at listOffset as the header says.
std::string withListAt(const std::string& list, int64 listOffset)
{
    return header(listOffset) + "0123456789" + list;
}

// Offset 58 is the 48-byte header plus the 10 bytes of state, so the list sits exactly where the
// header says.
std::string withList(const std::string& list)
{
    return withListAt(list, 58);
}

// One list entry has 4 + 8 + 8 = 20 bytes. Only the first four characters of id are used, so id
// must have at least four.
std::string entry(const char* id, int64 offset, int64 size)
{
    return std::string(id, 4) + le64(offset) + le64(size);
}

TEST(PresetDamage, ATruncatedListKeepsItsCompleteEntries)
{
    // The count claims 300 entries, but the stream ends after two whole ones and three bytes of a
    // third. Reading stops at the last complete entry instead of trusting the count or refusing
    // the file.
    std::string list = "List" + le32(300) + entry("Comp", 48, 4) + entry("Info", 52, 6) + "Pro";
    MemoryStream stream(withList(list));
    PresetFile pf(&stream);
    ASSERT_TRUE(pf.readChunkList());
    EXPECT_EQ(2, pf.getEntryCount());
    FakeComponent component;
    ASSERT_TRUE(pf.restoreComponentState(&component));
    // The entry gives the chunk 4 bytes, so the component sees "0123" and not the other six bytes
    // of data.
    EXPECT_EQ("0123", component.restored);
}

// Runs each damaged file through the chunk list reader and through loadPreset. Both must refuse
// it, the cause must be the expected one, and no component may receive any state.
TEST(PresetDamage, DamagedFilesAreRefusedAndSayWhy)
{
    struct Case {
        const char* what;
        std::string bytes;
        PresetFile::Damage damage;
    };
    // The sound list that several cases change in one place. Its chunk covers bytes 48 to 57 and
    // so ends exactly where the list begins at 58.
    const std::string good = "List" + le32(1) + entry("Comp", 48, 10);
    // The whole file has 58 + 8 + 20 = 86 bytes. An offset of 5000 counts as out of range there,
    // but as a cut file once only 70 bytes are left. A chunk must lie between the header and the
    // list: offset 50 with size 10 ends at 60 and is refused. The replace at byte 62 raises the
    // entry count to 2, because that field follows the list magic at 58.
    const Case kCases[] = {
        {"wrong magic", "QPX4" + withList(good).substr(4), PresetFile::kNoPreset},
        {"wrong list magic", withList("Lost" + good.substr(4)), PresetFile::kListUnreadable},
        {"list offset 0", withListAt(good, 0), PresetFile::kListOffsetOutOfRange},
        {"list offset inside the header", withListAt(good, 20), PresetFile::kListOffsetOutOfRange},
        {"list offset past the end of a whole file", withListAt(good, 5000), PresetFile::kListOffsetOutOfRange},
        {"list offset of noise", withListAt(good, int64(0x5A17C3E98B24F01DLL)), PresetFile::kListOffsetOutOfRange},
        {"list offset negative", withListAt(good, -2), PresetFile::kListOffsetOutOfRange},
        {"list offset past the end of a cut file", withListAt(good, 5000).substr(0, 70),
         PresetFile::kCutBeforeList},
        {"no entries", withList("List" + le32(0)), PresetFile::kListUnreadable},
        {"chunk past the end", withList("List" + le32(1) + entry("Comp", 48, 1000)), PresetFile::kListOutside},
        {"chunk into the list", withList("List" + le32(1) + entry("Comp", 50, 10)), PresetFile::kListOutside},
        {"chunk before the data", withList("List" + le32(1) + entry("Comp", 8, 4)), PresetFile::kListOutside},
        {"negative size", withList("List" + le32(1) + entry("Comp", 48, -1)), PresetFile::kListOutside},
        {"huge size", withList("List" + le32(1) + entry("Comp", 48, INT64_MAX)), PresetFile::kListOutside},
        {"one bad entry among good ones", withList(good + entry("Cont", 52, 1 << 30)).replace(62, 4, le32(2)),
         PresetFile::kListOutside},
        {"cut inside the data", withList(good).substr(0, 52), PresetFile::kCutBeforeList},
        {"truncated header", withList(good).substr(0, 30), PresetFile::kCutInHeader},
        {"empty", "", PresetFile::kNoPreset},
        {"a text", "not a preset", PresetFile::kNoPreset},
    };
    for (const Case& c : kCases) {
        MemoryStream stream(c.bytes);
        PresetFile pf(&stream);
        EXPECT_FALSE(pf.readChunkList()) << c.what;
        // A refused list leaves no entries behind, not even the good one that stands before a bad
        // one.
        EXPECT_EQ(0, pf.getEntryCount()) << c.what;
        EXPECT_EQ(c.damage, pf.getDamage()) << c.what;
        EXPECT_STRNE("", PresetFile::damageText(pf.getDamage())) << c.what;
        FakeComponent component;
        // Loads from the same stream after pf has moved its position, so the refusal cannot depend
        // on where the stream stands.
        EXPECT_FALSE(PresetFile::loadPreset(&stream, kClass, &component)) << c.what;
        EXPECT_EQ(0, component.setStateCalls) << c.what;
    }
    // A list without the component's state is read, but holds no settings.
    MemoryStream infoOnly(withList("List" + le32(1) + entry("Info", 48, 4)));
    PresetFile info(&infoOnly);
    // examine goes further than readChunkList: the list is well formed, yet the missing "Comp"
    // chunk counts as damage of its own kind.
    EXPECT_EQ(PresetFile::kNoComponentState, info.examine());
    MemoryStream whole(withList(good));
    PresetFile sound(&whole);
    EXPECT_EQ(PresetFile::kUndamaged, sound.examine());
    EXPECT_STREQ("", PresetFile::damageText(PresetFile::kUndamaged));
    // A stream that cannot tell its length cannot be checked, so it is refused.
    MemoryStream blind(withList(good));
    // Makes the stream refuse seeks relative to its end, although the bytes themselves are a sound
    // preset.
    blind.canSeekEnd = false;
    PresetFile pf(&blind);
    EXPECT_FALSE(pf.readChunkList());
}

// Meta information may be replaced only on request and only while it is the last chunk. A new text
// of another length would otherwise run into the chunk behind it or leave a gap before it.
TEST(PresetMetaInfo, RewrittenOnlyWhenForcedAndLast)
{
    MemoryStream stream;
    FakeComponent component;
    {
        PresetFile pf(&stream);
        pf.setClassID(kClass);
        ASSERT_TRUE(pf.writeHeader());
        ASSERT_TRUE(pf.storeComponentState(&component));
        EXPECT_FALSE(pf.storeComponentState(&component));  // a second "Comp"
        ASSERT_TRUE(pf.writeMetaInfo("first version", -1));
        // Copies the offset, here 48 + 15 = 63, rather than keeping the entry pointer, since the
        // entry is about to be rewritten.
        const int64 infoOffset = pf.getEntry(metaInfo)->offset;
        EXPECT_FALSE(pf.writeMetaInfo("second", -1));
        // The forced rewrite reuses the entry: the size drops from 13 to 6, the offset stays, and
        // the count remains 2.
        ASSERT_TRUE(pf.writeMetaInfo("second", -1, true));
        EXPECT_EQ(infoOffset, pf.getEntry(metaInfo)->offset);
        EXPECT_EQ(6, pf.getEntry(metaInfo)->size);
        EXPECT_EQ(2, pf.getEntryCount());
        ASSERT_TRUE(pf.writeChunkList());
    }
    PresetFile pf(&stream);
    ASSERT_TRUE(pf.readChunkList());
    char text[32];
    int32 size = sizeof(text);
    ASSERT_TRUE(pf.readMetaInfo(text, size));
    // Reading gives exactly "second"; nothing of the longer first text shows up behind it.
    EXPECT_EQ("second", std::string(text, size_t(size)));

    // Not the last chunk: not replaced.
    MemoryStream other;
    PresetFile pf2(&other);
    ASSERT_TRUE(pf2.writeHeader());
    ASSERT_TRUE(pf2.writeMetaInfo("meta"));
    ASSERT_TRUE(pf2.writeChunk("prog", 4, programData));
    // "prog" was written after the meta information, so even a forced rewrite is refused.
    EXPECT_FALSE(pf2.writeMetaInfo("again", -1, true));
    // writeChunk refuses a second chunk of the same type, as storeComponentState does above.
    EXPECT_FALSE(pf2.writeChunk("x", 1, programData));
}

// Fills the list to its limit and then checks that seeking puts the stream at the start of a
// chunk.
TEST(PresetChunks, LimitAndSeeks)
{
    MemoryStream stream;
    PresetFile pf(&stream);
    ASSERT_TRUE(pf.writeHeader());
    PresetFile::Entry e;
    for (int i = 0; i < PresetFile::kMaxEntries; ++i) {
        // Unlike writeChunk, beginChunk accepts the same type again and again, which lets the loop
        // fill the list with a single type. Each beginChunk is paired with an endChunk.
        ASSERT_TRUE(pf.beginChunk(e, programData));
        ASSERT_TRUE(pf.endChunk(e));
    }
    // With the list full, both the low-level call and writeMetaInfo fail, and the entry count
    // stays at the limit.
    EXPECT_FALSE(pf.beginChunk(e, metaInfo));
    EXPECT_FALSE(pf.writeMetaInfo("x"));
    EXPECT_EQ(PresetFile::kMaxEntries, pf.getEntryCount());
    // Only program data was written, so there is no component chunk to seek to.
    EXPECT_FALSE(pf.seekToComponentState());

    MemoryStream saved;
    FakeComponent component;
    FakeController controller;
    ASSERT_TRUE(PresetFile::savePreset(&saved, kClass, &component, &controller));
    PresetFile reader(&saved);
    ASSERT_TRUE(reader.readChunkList());
    // Seeks to the later chunk first and then back, which shows that the position comes from the
    // entry and not from reading onwards.
    ASSERT_TRUE(reader.seekToControllerState());
    EXPECT_EQ(48 + int64(component.state.size()), saved.pos);
    ASSERT_TRUE(reader.seekToComponentState());
    EXPECT_EQ(48, saved.pos);
    EXPECT_EQ(std::string("Comp", 4), std::string(getChunkID(componentState), 4));
    EXPECT_EQ(std::string("List", 4), std::string(getChunkID(chunkList), 4));
}

// Serves as program list and as unit at once, so the tests cast it to the interface they mean in
// order to pick the overload. The reference count is a constant because the object lives on the
// test's stack and must not be deleted.
class FakeProgramData : public IProgramListData, public IUnitData {
public:
    ResultCode queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    ResultCode programDataSupported(ProgramListID) override { return resultOk; }
    ResultCode getProgramData(ProgramListID, int32 index, IBStream* s) override
    {
        std::string data = "program " + std::to_string(index);
        s->write(&data[0], int32(data.size()), nullptr);
        return resultOk;
    }
    ResultCode setProgramData(ProgramListID id, int32 index, IBStream* s) override
    {
        // Records id, index and content as one text, for example "7/1:program 3", so a single
        // comparison covers all three.
        got = std::to_string(id) + "/" + std::to_string(index) + ":" + readAll(s);
        return resultOk;
    }
    ResultCode unitDataSupported(UnitID) override { return resultOk; }
    ResultCode getUnitData(UnitID, IBStream* s) override
    {
        s->write(const_cast<char*>("unit"), 4, nullptr);
        // Writes its data and still answers notImplemented; storing unit data has to accept this,
        // as saving does for a component.
        return notImplemented;
    }
    ResultCode setUnitData(UnitID id, IBStream* s) override
    {
        got = std::to_string(id) + ":" + readAll(s);
        return resultOk;
    }
    std::string got;
};

TEST(PresetProgramData, StoreAndRestoreWithTheirIds)
{
    FakeProgramData data;
    {
        MemoryStream stream;
        PresetFile pf(&stream);
        // No header was written beforehand, yet the finished stream must be readable, so storing
        // has to leave room for the header itself.
        ASSERT_TRUE(pf.storeProgramData(static_cast<IProgramListData*>(&data), 7, 3));
        EXPECT_FALSE(pf.storeProgramData(static_cast<IProgramListData*>(&data), 7, 3));
        ASSERT_TRUE(pf.writeChunkList());
        PresetFile reader(&stream);
        ASSERT_TRUE(reader.readChunkList());
        int32 id = 0;
        ASSERT_TRUE(reader.getUnitProgramListID(id));
        EXPECT_EQ(7, id);
        int32 wrong = 8;
        // The id passed in is compared with the stored 7, and a mismatch fails the restore.
        EXPECT_FALSE(reader.restoreProgramData(static_cast<IProgramListData*>(&data), &wrong, 1));
        int32 right = 7;
        // The index names the program to write to, not the one that was saved: program 3 is
        // restored into slot 1.
        ASSERT_TRUE(reader.restoreProgramData(static_cast<IProgramListData*>(&data), &right, 1));
        EXPECT_EQ("7/1:program 3", data.got);
        // A null id skips the comparison, and the stored id 7 is passed on to setProgramData.
        ASSERT_TRUE(reader.restoreProgramData(static_cast<IProgramListData*>(&data), nullptr, 2));
        EXPECT_EQ("7/2:program 3", data.got);
        EXPECT_FALSE(reader.restoreProgramData(static_cast<IProgramListData*>(nullptr), nullptr, 2));
    }
    {
        MemoryStream stream;
        PresetFile pf(&stream);
        ASSERT_TRUE(pf.storeProgramData(static_cast<IUnitData*>(&data), 12));
        ASSERT_TRUE(pf.writeChunkList());
        PresetFile reader(&stream);
        ASSERT_TRUE(reader.readChunkList());
        int32 unit = 12;
        ASSERT_TRUE(reader.restoreProgramData(static_cast<IUnitData*>(&data), &unit));
        EXPECT_EQ("12:unit", data.got);
    }
    {
        // 20000 bytes are meant to need more than one block, so an error between blocks would show
        // in the chunk size.
        MemoryStream source(std::string(20000, 'p'));
        MemoryStream stream;
        PresetFile pf(&stream);
        ASSERT_TRUE(pf.storeProgramData(&source, 4));  // copied in blocks
        ASSERT_TRUE(pf.writeChunkList());
        // The chunk begins with the 4-byte list or unit id, which counts towards its size.
        EXPECT_EQ(4 + 20000, pf.getEntry(programData)->size);
        EXPECT_EQ(48, pf.getEntry(programData)->offset);
    }
}

TEST(PresetFileOnDisk, SaveAndLoadThroughAFileStream)
{
    TempDir dir;
    std::string path = dir / "preset.qpxpreset";
    FakeComponent saved;
    // Differs from the default state, so the loaded data can only have come from the file.
    saved.state = std::string(5000, 'S');
    FileStream* out = FileStream::open(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    ASSERT_TRUE(PresetFile::savePreset(out, kClass, &saved, nullptr, nullptr, -1));
    // The result 0 shows that PresetFile kept no reference. The file has to be closed before its
    // size is read, or buffered bytes could be missing.
    EXPECT_EQ(0u, out->release());
    EXPECT_EQ(48u + 5000u + 8u + 20u, readTextFile(path).size());

    FileStream* in = FileStream::open(path.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    FakeComponent loaded;
    EXPECT_TRUE(PresetFile::loadPreset(in, kClass, &loaded));
    EXPECT_EQ(saved.state, loaded.restored);
    EXPECT_EQ(0u, in->release());
}

} // namespace
