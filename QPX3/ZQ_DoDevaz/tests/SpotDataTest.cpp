// Spot-data collection over a folder the test writes.
#include "ZQ_DoDevaz/FBLD.h"

#include "SpotFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Scans real folders filled by each test and checks what the manager makes of them: which files
// are taken, how they are ordered and shown, and how one is found by name and id. Collection()
// reads the folder into a tree of nodes, MakeSelectList() flattens the open part of that tree into
// the visible list, and searches walk the tree itself. This helper turns the visible list into
// strings with one '>' per folder level, so order and depth are compared together. The later tests
// cover name handling and the limits of a scan.
std::vector<std::string> selectNames(const FBLD_Manager& m)
{
    std::vector<std::string> names;
    for (const FBLD_Select* s : m.GetSelectList())
        names.push_back(std::string(s->GetLayerNo(), '>') + s->GetData()->GetName());
    return names;
}

}  // namespace

TEST(SpotData, StrCmpIgnore)
{
    // Letters are compared without case and the result is held to -1, 0 or 1. "[" before "a" shows
    // the folding goes to lower case, as '[' lies between 'Z' and 'a'. The two-byte character
    // sorts before "z", the reverse of unsigned byte order.
    const struct {
        const char *a, *b;
        int result;
    } kCases[] = {
        {"abc", "ABC", 0},   {"a", "b", -1},          {"B", "a", 1},        {"ab", "abc", -1},
        {"abc", "ab", 1},    {"", "", 0},             {"", "a", -1},        {"\xC3\xA9", "z", -1},  // UTF-8 first
        {"Z", "\xC3\xA9", 1}, {"01 Basic", "01 basic", 0}, {"a_", "A[", 1},   {"[", "a", -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.result, StrCmpIgnore(c.a, c.b)) << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST(SpotData, CollectsSortsAndLayersTheFolder)
{
    SpotFolder f;
    // The extension counts in either case. Of the entries below, the one ending in .txt, the one
    // without a dot and the zero-length one are left out.
    f.write("b.ZBD", SpotFolder::block(100));
    f.write("A.zbd", SpotFolder::block(200));
    f.mkdir("x");
    f.write("x/c.zbd", SpotFolder::block(300));
    f.mkdir("x/deeper");
    f.write("x/deeper/d.zbd", SpotFolder::block(400));
    f.mkdir("empty");
    f.write("notes.zbd.txt", SpotFolder::block(1));
    f.write("zbd", SpotFolder::block(1));
    f.write("zero.zbd", {});
    f.write("short.zbd", std::vector<unsigned char>(100, 7));

    FBLD_Manager m(nullptr);
    m.Collection();
    // Folders come before files, and both groups are sorted without regard to case. Folders start
    // closed, so "c" is not listed, and an empty folder still is.
    EXPECT_EQ((std::vector<std::string>{"empty", "x", "A", "b", "short"}), selectNames(m));

    for (FBLD_Select* s : m.GetSelectList()) {
        if (std::string(s->GetData()->GetName()) == "x")
            s->GetData()->SetFolderOpen(true);
    }
    // Opening a folder sets a flag on its node; the visible list changes when it is built again.
    m.MakeSelectList();
    EXPECT_EQ((std::vector<std::string>{"empty", "x", ">c", "A", "b", "short"}), selectNames(m))
        << "folders two levels down are not collected";
    m.AllFolderClose();
    m.MakeSelectList();
    EXPECT_EQ(5u, m.GetSelectList().size());

    FBLD_Data* a = m.SearchData("A");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(512u, a->GetDataSize());
    // Byte 33 is the low byte of the first value in the block, here 200.
    EXPECT_EQ(200, a->GetDataBuffer()[33]);
    EXPECT_EQ(nullptr, m.SearchData("a")) << "exact, case-sensitive";
    // The folder is closed at this point: the search goes through the tree, not through the
    // visible list.
    ASSERT_NE(nullptr, m.SearchData("c")) << "inside a folder";
    EXPECT_EQ(nullptr, m.SearchData("d"));
    EXPECT_EQ(100u, m.SearchData("short")->GetDataSize()) << "kept; readers refuse its block";
}

TEST(SpotData, TheUniqueIdTellsFilesOfOneNameApart)
{
    SpotFolder f;
    const unsigned char id1[4] = {7, 7, 7, 1};
    const unsigned char id2[4] = {7, 7, 7, 2};
    const unsigned char none[4] = {0, 0, 0, 0};
    f.mkdir("a");
    f.mkdir("b");
    // Two files share a name in different folders, and their ids differ in the last byte alone.
    f.write("a/Vox.zbd", SpotFolder::block(1, id1));
    f.write("b/Vox.zbd", SpotFolder::block(2, id2));
    FBLD_Manager m(nullptr);
    m.Collection();
    // The id is a preference, not a condition: when no file has it, the name alone decides.
    FBLD_Data* first = m.ChangeSelectData("Vox", 3, none, m.GetDataList());
    ASSERT_NE(nullptr, first) << "no file has the id: the first of the name";
    FBLD_Data* second = m.ChangeSelectData("Vox", 3, id2, m.GetDataList());
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    unsigned char id[4] = {};
    second->GetUniqueID(id);
    EXPECT_EQ(0, std::memcmp(id, id2, 4));
}

TEST(SpotData, DeviceNameMatchesWholeNameAndUniqueId)
{
    SpotFolder f;
    const unsigned char id1[4] = {9, 9, 9, 1};
    const unsigned char id2[4] = {9, 9, 9, 2};
    f.write("01 Basic 2.zbd", SpotFolder::block(1, id1));
    f.mkdir("more");
    f.write("more/01 Basic.zbd", SpotFolder::block(2, id2));
    FBLD_Manager m(nullptr);
    m.Collection();

    const char name[] = "01 Basic";
    // The length is passed along with the name, so the match has to cover a file's whole name and
    // "01 Basic 2" is no candidate.
    FBLD_Data* found = m.ChangeSelectData(name, 8, id2, m.GetDataList());
    ASSERT_NE(nullptr, found);
    EXPECT_STREQ("01 Basic", found->GetName()) << "not the file whose name only begins with it";
    // This id belongs to "01 Basic 2", yet the file with the right name is returned: the name
    // outranks the id.
    EXPECT_EQ(found, m.ChangeSelectData(name, 8, id1, m.GetDataList())) << "same name, other id";
    const unsigned char none[4] = {0, 0, 0, 0};
    EXPECT_EQ(found, m.ChangeSelectData(name, 8, none, m.GetDataList())) << "the id 0 of a state chunk's tables";
    EXPECT_EQ(nullptr, m.ChangeSelectData("", 0, id1, m.GetDataList())) << "an empty name matches no file";
    EXPECT_EQ(nullptr, m.ChangeSelectData()) << "no storage";
    unsigned char id[4] = {};
    found->GetUniqueID(id);
    EXPECT_EQ(2, id[3]);
}

TEST(SpotData, FolderComesFromTheDataDirectoriesAndNamesAreComposed)
{
    SpotFolder f(false);
    // Asked again once the directory exists, the same call finds it, so an empty answer is not
    // remembered.
    EXPECT_EQ("", FbldCollectionEngine::GetFbldFolder());
    const std::string shared = f.root() + "/dirs/Korvane/FBLD";
    ::mkdir((f.root() + "/dirs/Korvane").c_str(), 0700);
    ::mkdir(shared.c_str(), 0700);
    EXPECT_EQ(shared, FbldCollectionEngine::GetFbldFolder());

    const std::vector<unsigned char> b = SpotFolder::block(5);
    // The file name holds e followed by the combining accent CC 81; the collection has to turn the
    // two into the single character C3 A9.
    FILE* out = std::fopen((shared + "/Caf" "e\xCC\x81" ".zbd").c_str(), "wb");  // decomposed e + accent
    std::fwrite(b.data(), 1, b.size(), out);
    std::fclose(out);
    const std::string longName(300, 'n');
    // 240 characters and the extension make 244 bytes, within the usual 255-byte limit for a file
    // name.
    out = std::fopen((shared + "/" + longName.substr(0, 240) + ".zbd").c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), out);
    std::fclose(out);

    FBLD_Manager m(nullptr);
    m.Collection();
    EXPECT_NE(nullptr, m.SearchData("Caf\xC3\xA9")) << "stored composed (NFC)";
    EXPECT_NE(nullptr, m.SearchData(longName.substr(0, 240).c_str()));
}

TEST(SpotData, NodeNamesAreCutOnACharacterBoundary)
{
    FBLD_Data node;
    // After 254 letters a cut at 255 bytes would keep half of the next character, so the name has
    // to end at 254.
    std::string name(254, 'a');
    name += "\xC3\xA9\xC3\xA9";  // two-byte characters across the 255-byte limit
    node.SetFolderName(name.c_str());
    EXPECT_EQ(std::string(254, 'a'), node.GetName());
    EXPECT_TRUE(node.IsFolder());
    // Giving the node file data turns it from a folder into a file and returns the buffer for its
    // 3 bytes.
    unsigned char* data = node.SetFileData("f", 3);
    ASSERT_NE(nullptr, data);
    EXPECT_FALSE(node.IsFolder());
    // Filled with 7 beforehand, so an id that was written would show.
    unsigned char id[4] = {7, 7, 7, 7};
    node.GetUniqueID(id);
    EXPECT_EQ(7, id[0]) << "a buffer too short for an id leaves it";
}

namespace {

// Adds up file sizes through the sub-folders; files is carried along by reference, and a folder
// itself counts for nothing.
unsigned long collectedBytes(FBLD_Data::DataList& list, unsigned long& files)
{
    unsigned long bytes = 0;
    for (FBLD_Data* d : list) {
        if (d->IsFolder()) {
            bytes += collectedBytes(d->GetDataList(), files);
        } else {
            ++files;
            bytes += d->GetDataSize();
        }
    }
    return bytes;
}

// Scans the folder as the channel strip does; returns what stderr said.
std::string scan(const SpotFolder& f, unsigned long& files, unsigned long& bytes)
{
    FBLD_Data::DataList list;
    // The capture spans just the scan, so the returned text holds nothing from the rest of the
    // test.
    testing::internal::CaptureStderr();
    FbldCollectionEngine(f.folder()).Collection(list, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    files = 0;
    bytes = collectedBytes(list, files);
    // The list holds bare pointers, so the nodes are freed here, after they have been counted.
    for (FBLD_Data* d : list)
        delete d;
    return said;
}

}  // namespace

// A FIFO named like spot data: its open would wait for a writer for ever,
// and the plug-in with it. It is left out and the real files are read.
TEST(SpotData, AFifoIsLeftOutWithoutWaiting)
{
    SpotFolder f;
    f.write("a.zbd", SpotFolder::block(1));
    const std::string fifo = f.folder() + "/x.zbd";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    FBLD_Manager m(nullptr);
    // The scan runs on its own thread so that a hang shows as a failure after 10 seconds instead
    // of stopping the test run.
    auto done = std::async(std::launch::async, [&] { m.Collection(); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan waits on the FIFO";
        // Opening the write end completes the pending open in the scan. The wait that follows
        // would otherwise not end, nor would the future's destructor.
        const int w = ::open(fifo.c_str(), O_WRONLY);  // lets the scan go on
        done.wait();
        if (w >= 0)
            ::close(w);
    }
    EXPECT_EQ(selectNames(m), std::vector<std::string>{"a"});
}

// One scan reads at most so many files and so many bytes, whatever the
// folder holds (sub-folders included); the rest is skipped and said.
TEST(SpotData, AScanReadsALimitedAmount)
{
    {
        SpotFolder f;
        f.mkdir("x");
        // Odd numbers go into the sub-folder, so the 40 files are split evenly and a limit kept
        // per folder would let too many through.
        for (int i = 0; i < 40; ++i) {
            // Sparse: 1 MiB each without filling the disk.
            const std::string path = f.folder() + (i % 2 ? "/x/" : "/") + "big" + std::to_string(i) + ".zbd";
            FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            ASSERT_EQ(0, ::ftruncate(::fileno(out), FbldFileReader::kMaxSize));
            std::fclose(out);
        }
        unsigned long files = 0, bytes = 0;
        const std::string said = scan(f, files, bytes);
        EXPECT_EQ(bytes, static_cast<unsigned long>(FbldScanBudget::kMaxTotalBytes));
        // The bytes divide into files of full size, so a file is read whole or not at all.
        EXPECT_EQ(files, bytes / FbldFileReader::kMaxSize);
        // The message counts what was left out: 32 of the 40, which leaves 8 files read.
        EXPECT_NE(said.find("32 files"), std::string::npos) << said;
        EXPECT_NE(said.find("skipped"), std::string::npos) << said;
    }
    {
        SpotFolder f;
        const std::vector<unsigned char> b = SpotFolder::block(1);
        // Five more than the limit on files; the blocks are small, so the count is reached before
        // the byte limit.
        const int count = FbldScanBudget::kMaxFiles + 5;
        for (int i = 0; i < count; ++i)
            f.write("s" + std::to_string(i) + ".zbd", b);
        unsigned long files = 0, bytes = 0;
        const std::string said = scan(f, files, bytes);
        EXPECT_EQ(files, static_cast<unsigned long>(FbldScanBudget::kMaxFiles));
        EXPECT_NE(said.find("5 files"), std::string::npos) << said;
    }
    {
        SpotFolder f;  // under the caps: nothing said
        f.write("a.zbd", SpotFolder::block(1));
        unsigned long files = 0, bytes = 0;
        EXPECT_EQ(scan(f, files, bytes), "");
        EXPECT_EQ(files, 1u);
    }
}
