// Projects: notifications in the host's order, dirty flags, and project
// attributes that survive a save and a reload byte for byte.
#include "TestHost.h"

#include "HostAttributes.h"
#include "Projects.h"

#include "FileSizeLimit.h"
#include "FileUtil.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

namespace stavio_test {

static std::vector<std::string> lines(const std::string& text, const std::string& prefixes)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string l = text.substr(start, end - start);
        for (size_t p = 0; p < prefixes.size();) {
            size_t bar = prefixes.find('|', p);
            std::string prefix = prefixes.substr(p, bar == std::string::npos ? std::string::npos : bar - p);
            if (l.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(l);
                break;
            }
            if (bar == std::string::npos)
                break;
            p = bar + 1;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

static std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const char* kProjectEvents = "added|before|activated|deactivated|removed";

TEST_F(HostTest, NotificationsComeInTheHostsOrder)
{
    start(false);
    host->getProjectService().newProject("A");
    std::string path = dir.file("a.stavio");
    std::string error;
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;
    host->getProjectService().openProject(path, error);
    host->getProjectService().closeProject(host->getProjectService().currentProject(), false);
    std::vector<std::string> expected = {
        "added A",
        "before activation A loaded=0",
        "activated A",
        "before save A",
        "added A",
        "deactivated A",
        "before activation A loaded=1 stored=ok",
        "activated A",
        "deactivated A",
        "removed A",
    };
    EXPECT_EQ(lines(events(), std::string(kProjectEvents) + "|before save"), expected);
}

TEST_F(HostTest, AnExtensionMayRefuseToLetAProjectClose)
{
    start();
    symbol<void (*)(bool)>("StavioTest_refuseClose")(true);
    EXPECT_FALSE(host->getProjectService().closeProject(host->getProjectService().currentProject(), false));
    EXPECT_NE(host->getProjectService().currentProject(), nullptr);
    EXPECT_TRUE(host->getProjectService().closeProject(host->getProjectService().currentProject(), true));
    EXPECT_EQ(host->getProjectService().currentProject(), nullptr);
}

TEST_F(HostTest, SavingClearsTheDirtyFlagAndKeepsTracks)
{
    start();
    Project* p = host->getProjectService().currentProject();
    EXPECT_FALSE(p->isDirty());
    ASSERT_TRUE(host->getMixer().addTrack({"Vocal", true, {"ZQ640 Analog In 3"}}));
    EXPECT_TRUE(p->isDirty());
    std::string path = dir.file("tracks.stavio"), error;
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;
    EXPECT_FALSE(p->isDirty());

    std::string text;
    ASSERT_TRUE(readFile(path, text));
    EXPECT_NE(text.find("track\tin\tVocal\tZQ640 Analog In 3\n"), std::string::npos);
    IPtr<Project> again = Project::load(path, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->getTracks(), p->getTracks());
}

TEST(ProjectFile, AttributesRoundTripByteForByte)
{
    TempDir dir;
    IPtr<Project> p(new Project("Round"), false);
    IPtr<HostAttributes> list(new HostAttributes, false);
    std::vector<uint8_t> blob(512);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = uint8_t(255 - i);
    list->set("NUMS", FVariant(int64(1)));
    list->set("BIG", FVariant(int64(-9000000000LL)));
    list->set("F", FVariant(0.1));
    list->set("S8", FVariant("a\\b\tc\nd"));
    Text16 w = toText16("\xE6\x97\xA5\xE6\x9C\xAC");
    list->set("S16", FVariant(w.c_str()));
    list->setBinaryData("MORPHPRST00", blob.data(), uint32(blob.size()), true);
    IPtr<HostAttributes> inner(new HostAttributes, false);
    inner->set("X", FVariant(int64(3)));
    list->set("INNER", FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(inner.get()))));
    ASSERT_EQ(p->setProjectAttribute("Z640", FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(list.get()))), 1),
              resultOk);
    EXPECT_TRUE(p->isDirty());
    std::string path = dir.file("round.stavio"), error;
    ASSERT_TRUE(p->write(path, error)) << error;

    IPtr<Project> q = Project::load(path, error);
    ASSERT_TRUE(q) << error;
    FVariant v;
    ASSERT_EQ(q->getProjectAttribute("Z640", v), resultOk);
    FUnknownPtr<IAttributes2> back(v.getObject());
    ASSERT_TRUE(back);
    FVariant x;
    EXPECT_EQ((back->get("BIG", x), x.getInt()), -9000000000LL);
    EXPECT_EQ((back->get("F", x), x.getFloat()), 0.1);
    EXPECT_STREQ((back->get("S8", x), x.getString8()), "a\\b\tc\nd");
    EXPECT_EQ(Text16((back->get("S16", x), x.getString16())), w);
    std::vector<uint8_t> got(600);
    uint32 size = 0;
    ASSERT_EQ(back->getBinaryData("MORPHPRST00", got.data(), uint32(got.size()), &size), resultOk);
    ASSERT_EQ(size, 512u);
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), got.begin()));
    ASSERT_EQ(back->get("INNER", x), resultOk);
    FUnknownPtr<IAttributes> innerBack(x.getObject());
    FVariant y;
    ASSERT_TRUE(innerBack);
    EXPECT_EQ((innerBack->get("X", y), y.getInt()), 3);
}

// Numbers spelled otherwise than the writer spells them ("00", "-0",
// "007", "0.1", "1e3"), a key's second entry among them: a list that
// replaces the one read, with the same values, is written with the file's
// spelling; a value changed is written as the writer spells it, and so is
// one whose kind changed.
TEST(ProjectFile, NumbersKeepTheirSpellingUntilChanged)
{
    TempDir dir;
    const std::string head = "stavio-project 1\ntitle\tT\nsamplerate\t48000\nattributes\n  object\tZ640\n";
    const std::string text = head + "    i\tA\t00\n    i\tB\t-0\n    i\tC\t007\n    i\tC\t08\n    f\tD\t0.1\n"
                                    "    f\tE\t1e3\n    i\tF\t010\n    i\tG\t5\n  end\nend\n";
    const std::string path = dir.file("spelled.stavio");
    std::ofstream(path) << text;
    std::string error;
    IPtr<Project> p = Project::load(path, error);
    ASSERT_TRUE(p) << error;
    // Written back as read.
    const std::string again = dir.file("again.stavio");
    ASSERT_TRUE(p->write(again, error)) << error;
    EXPECT_EQ(readText(again), text);
    // A new list as an extension stores it: A, B, C, D as they were, E a
    // value of its own, F an integer become a float, G as it was.
    IPtr<HostAttributes> next(new HostAttributes, false);
    next->set("A", FVariant(int64(0)));
    next->set("B", FVariant(int64(0)));
    next->set("C", FVariant(int64(7)));
    next->add("C", FVariant(int64(8)));
    next->set("D", FVariant(0.1));
    next->set("E", FVariant(1001.0));
    next->set("F", FVariant(10.0));
    next->set("G", FVariant(int64(5)));
    ASSERT_EQ(p->setProjectAttribute("Z640", FVariant(static_cast<FUnknown*>(static_cast<IAttributes2*>(next.get()))), 1),
              resultOk);
    const std::string third = dir.file("third.stavio");
    ASSERT_TRUE(p->write(third, error)) << error;
    EXPECT_EQ(readText(third), head + "    i\tA\t00\n    i\tB\t-0\n    i\tC\t007\n    i\tC\t08\n    f\tD\t0.1\n"
                                      "    f\tE\t1001\n    f\tF\t10\n    i\tG\t5\n  end\nend\n");
}

// A key a file holds more than once, at any depth and of any kind, keeps
// every entry in its place: the key reaches its first, the places reach
// each; saved (and saved again once another attribute was removed) the file
// is the one read.
TEST(ProjectFile, AKeyHeldTwiceKeepsBothEntries)
{
    TempDir dir;
    const std::string text = "stavio-project 1\n"
                             "title\tTwice\n"
                             "samplerate\t48000\n"
                             "attributes\n"
                             "  object\tZ640\n"
                             "    i\tRTIME0\t23\n"
                             "    i\tRTIME0\t24\n"
                             "    b\tBLOCK\t0102\n"
                             "    s\tRTIME0\tlast\n"
                             "    b\tBLOCK\t0304\n"
                             "    object\tINNER\n"
                             "      i\tX\t1\n"
                             "      i\tX\t2\n"
                             "    end\n"
                             "  end\n"
                             "  i\tOTHER\t1\n"
                             "  i\tLEAD\t007\n"
                             "  f\tGAIN\t-0.50\n"
                             "end\n";
    const std::string path = dir.file("twice.stavio");
    std::ofstream(path) << text;
    std::string error;
    IPtr<Project> p = Project::load(path, error);
    ASSERT_TRUE(p) << error;
    FVariant v;
    ASSERT_EQ(p->getProjectAttribute("Z640", v), resultOk);
    FUnknownPtr<IAttributes2> set(v.getObject());
    ASSERT_TRUE(set);
    ASSERT_EQ(set->countAttributes(), 6);
    FVariant x;
    EXPECT_EQ((set->get("RTIME0", x), x.getInt()), 23) << "the key reaches its first entry";
    ASSERT_EQ(set->getAt(1, x), resultOk);
    EXPECT_EQ(x.getInt(), 24);
    ASSERT_EQ(set->getAt(3, x), resultOk);
    EXPECT_STREQ(x.getString8(), "last");
    uint8 bytes[2] = {};
    uint32 size = 0;
    EXPECT_NE(set->getAt(4, x), resultOk) << "a binary entry";
    ASSERT_EQ(set->getBinaryDataAt(4, bytes, sizeof bytes, &size), resultOk);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(bytes[1], 4);
    ASSERT_EQ(set->getBinaryData("BLOCK", bytes, sizeof bytes, &size), resultOk);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_NE(set->getAt(6, x), resultOk);
    // Set again, the key's first entry takes the value; added, a new entry.
    IPtr<HostAttributes> made(new HostAttributes, false);
    made->set("K", FVariant(int64(1)));
    ASSERT_EQ(made->add("K", FVariant(int64(2))), resultOk);
    made->set("K", FVariant(int64(3)));
    ASSERT_EQ(made->countAttributes(), 2);
    EXPECT_EQ((made->getAt(0, x), x.getInt()), 3);
    EXPECT_EQ((made->getAt(1, x), x.getInt()), 2);

    const std::string again = dir.file("again.stavio");
    ASSERT_TRUE(p->write(again, error)) << error;
    EXPECT_EQ(readText(again), text);
    // The entries left keep their spellings.
    ASSERT_EQ(p->removeProjectAttribute("OTHER"), resultOk);
    ASSERT_TRUE(p->write(again, error)) << error;
    std::string without = text;
    without.erase(without.find("  i\tOTHER\t1\n"), std::strlen("  i\tOTHER\t1\n"));
    EXPECT_EQ(readText(again), without);
}

// A project whose file would be larger than load takes (malformed bytes of
// a text written as U+FFFD, three bytes each) is not written: what is
// saved opens again.
TEST(ProjectFile, AFileLoadWouldRefuseIsNotWritten)
{
    TempDir dir;
    IPtr<Project> p(new Project("Large"), false);
    const std::string bytes((Project::kMaxFileBytes / 3) + 1000, '\xFF');
    ASSERT_EQ(p->setProjectAttribute("TEXT", FVariant(bytes.c_str()), 1), resultOk);
    const std::string path = dir.file("large.stavio");
    std::string error;
    EXPECT_FALSE(p->write(path, error));
    EXPECT_NE(error.find("larger than a project file may be"), std::string::npos) << error;
    EXPECT_TRUE(p->isDirty());
    struct stat st;
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

TEST(ProjectFile, MalformedFilesAreRefused)
{
    TempDir dir;
    struct Case {
        const char* why;
        const char* text;
    } cases[] = {
        {"no header", "title\tA\n"},
        {"unknown line", "stavio-project 1\nbogus\t1\n"},
        {"open attribute list", "stavio-project 1\nattributes\n  i\tA\t1\n"},
        {"bad binary", "stavio-project 1\nattributes\n  b\tA\txyz\nend\n"},
        {"unknown attribute type", "stavio-project 1\nattributes\n  z\tA\t1\nend\n"},
        {"track without direction", "stavio-project 1\ntrack\tsideways\tA\n"},
        {"pane without a track", "stavio-project 1\npane\nattributes\nend\n"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("bad.stavio");
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_FALSE(Project::load(path, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    std::string error;
    EXPECT_FALSE(Project::load(dir.file("missing.stavio"), error));
}

// A value that does not read whole as its type refuses the whole file, with
// the line named: no part of it is read as 0 or as a prefix. Integers and
// real numbers refuse the same texts, but for the range of a 64-bit integer.
TEST(ProjectFile, AValueNotWholeOfItsTypeRefusesTheFile)
{
    TempDir dir;
    const struct {
        const char* text;
        bool integer;  // refused as an integer
        bool real;     // refused as a real number
    } numbers[] = {
        {"x", true, true},
        {"12abc", true, true},
        {"1.5x", true, true},
        {"", true, true},
        {" 5", true, true},
        {"5 ", true, true},
        {" 1.5", true, true},
        {"1.5 ", true, true},
        {"+5", true, true},
        {"0x10", true, true},
        {"-0x1p3", true, true},
        {"1e999", true, true},
        {"99999999999999999999", true, false},
        {"-9223372036854775809", true, false},
        {"1.5", true, false},
        {"-5", false, false},
    };
    std::vector<std::string> refused;
    for (const auto& n : numbers) {
        if (n.integer)
            refused.push_back(std::string("i\tX\t") + n.text);
        if (n.real)
            refused.push_back(std::string("f\tX\t") + n.text);
    }
    for (const char* line : {"i\tPNNUMS0\tx", "s\tX\tab\\q", "s\tX\tab\\", "s\tX\t\\x4", "b\tX\tabc",
                             "b\tX\t-1", "b\tX\t 1", "b\tX\t0g", "q\tX\t1", "object\tX\t1"})
        refused.push_back(line);
    for (const std::string& line : refused) {
        const std::string path = dir.file("bad.stavio");
        std::ofstream(path, std::ios::trunc)
            << "stavio-project 1\nattributes\n  i\tGOOD\t1\n  " << line << "\nend\n";
        std::string error;
        EXPECT_FALSE(Project::load(path, error)) << line;
        EXPECT_NE(error.find("line 4"), std::string::npos) << line << ": " << error;
    }
    // What is not refused reads as its number.
    for (const auto& n : numbers) {
        for (const char* kind : {"i", "f"}) {
            const bool integer = *kind == 'i';
            if (integer ? n.integer : n.real)
                continue;
            const std::string path = dir.file("good.stavio");
            std::ofstream(path, std::ios::trunc)
                << "stavio-project 1\nattributes\n  " << kind << "\tX\t" << n.text << "\nend\n";
            std::string error;
            IPtr<Project> p = Project::load(path, error);
            ASSERT_TRUE(p) << kind << " " << n.text << ": " << error;
            FVariant v;
            ASSERT_EQ(p->getProjectAttribute("X", v), resultOk);
            if (integer)
                EXPECT_EQ(v.getInt(), std::stoll(n.text)) << n.text;
            else
                EXPECT_EQ(v.getFloat(), std::stod(n.text)) << n.text;
        }
    }
    {
        const std::string path = dir.file("rate.stavio");
        std::ofstream(path) << "stavio-project 1\nsamplerate\t48000x\nattributes\nend\n";
        std::string error;
        EXPECT_FALSE(Project::load(path, error));
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }

    // The edges of each type still read.
    const std::string path = dir.file("edges.stavio");
    std::ofstream(path) << "stavio-project 1\nsamplerate\t96000\nattributes\n"
                           "  i\tMIN\t-9223372036854775808\n  i\tMAX\t9223372036854775807\n"
                           "  f\tTINY\t4.9406564584124654e-324\n  s\tESC\t\\x41\\t\\\\\n  b\tNONE\t\nend\n";
    std::string error;
    IPtr<Project> p = Project::load(path, error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->getSampleRate(), 96000);
    FVariant v;
    EXPECT_EQ((p->getProjectAttribute("MIN", v), v.getInt()), std::numeric_limits<int64>::min());
    EXPECT_EQ((p->getProjectAttribute("MAX", v), v.getInt()), std::numeric_limits<int64>::max());
    EXPECT_GT((p->getProjectAttribute("TINY", v), v.getFloat()), 0.0);
    EXPECT_STREQ((p->getProjectAttribute("ESC", v), v.getString8()), "A\t\\");
}

// Nested lists are read by recursion: a file nesting tens of thousands of
// them must be refused with a message, not end the host on its stack.
TEST(ProjectFile, NestingIsBounded)
{
    TempDir dir;
    auto nested = [](int levels) {
        std::string text = "stavio-project 1\nattributes\n";
        for (int i = 0; i < levels; ++i)
            text += "object\tO\n";
        text += "i\tX\t1\n";
        for (int i = 0; i <= levels; ++i)
            text += "end\n";
        return text;
    };
    const std::string path = dir.file("deep.stavio");
    std::string error;
    std::ofstream(path) << nested(30000);
    EXPECT_FALSE(Project::load(path, error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;

    std::ofstream(path, std::ios::trunc) << nested(HostAttributes::kMaxNesting + 1);
    EXPECT_FALSE(Project::load(path, error));

    std::ofstream(path, std::ios::trunc) << nested(HostAttributes::kMaxNesting);
    IPtr<Project> p = Project::load(path, error);
    ASSERT_TRUE(p) << error;
    FVariant v;
    ASSERT_EQ(p->getProjectAttribute("O", v), resultOk);
    int levels = 1;
    FUnknownPtr<IAttributes> list(v.getObject());
    while (list && list->get("O", v) == resultOk) {
        list = FUnknownPtr<IAttributes>(v.getObject());
        ++levels;
    }
    ASSERT_TRUE(list);
    EXPECT_EQ(levels, HostAttributes::kMaxNesting);
    EXPECT_EQ((list->get("X", v), v.getInt()), 1);
}

// A binary read copies no more than the caller's buffer holds, and says
// how many bytes the attribute has.
TEST(ProjectFile, BinaryReadsStayInsideTheCallersBuffer)
{
    IPtr<HostAttributes> list(new HostAttributes, false);
    std::vector<uint8_t> blob(600);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = uint8_t(i * 7 + 1);
    list->setBinaryData("MORPHPRST00", blob.data(), uint32(blob.size()), true);
    for (uint32 size : {0u, 1u, 512u, 599u}) {
        // The buffer is exactly the size given, so ASan sees a longer copy.
        std::vector<uint8_t> heap(size ? size : 1);
        uint32 bytes = 0;
        ASSERT_EQ(list->getBinaryData("MORPHPRST00", size ? heap.data() : nullptr, size, &bytes), resultOk);
        EXPECT_EQ(bytes, 600u) << size;
        EXPECT_TRUE(std::equal(blob.begin(), blob.begin() + size, heap.begin())) << size;
    }
    uint8_t guarded[16 + 4];
    std::memset(guarded, 0xEE, sizeof guarded);
    uint32 bytes = 0;
    ASSERT_EQ(list->getBinaryData("MORPHPRST00", guarded, 16, &bytes), resultOk);
    for (size_t i = 16; i < sizeof guarded; ++i)
        EXPECT_EQ(guarded[i], 0xEE) << i;
}

TEST(ProjectFile, AFailedSaveKeepsTheOldFileAndTheDirtyFlag)
{
    TempDir dir;
    IPtr<Project> p(new Project("Keep"), false);
    std::string path = dir.file("keep.stavio"), error;
    ASSERT_TRUE(p->write(path, error));
    std::string before;
    ASSERT_TRUE(readFile(path, before));
    p->setProjectAttribute("A", FVariant(int64(1)), 1);
    {
        FileSizeLimit full;
        EXPECT_FALSE(p->write(path, error));
    }
    EXPECT_TRUE(p->isDirty());
    std::string after;
    ASSERT_TRUE(readFile(path, after));
    EXPECT_EQ(before, after);
}

} // namespace stavio_test

namespace stavio_test {

// A title with bytes that are no UTF-8 (an overlong '/', a surrogate, a
// stray continuation byte, a sequence cut short) keeps its characters and
// gets U+FFFD for the bad bytes: saved again, it holds neither a '/' nor
// anything it did not show.
TEST(ProjectFile, MalformedUtf8InATitleIsReplacedNotDecoded)
{
    struct Case {
        const char* what;
        const char* stored;
        const char* read;
    };
    const Case cases[] = {
        {"overlong slash", "a\xC0\xAF" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        {"overlong slash, three bytes", "\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong NUL", "x\xC0\x80y", "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"stray continuation", "\x80" "ok", "\xEF\xBF\xBD" "ok"},
        {"cut short", "ok\xE2\x82", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"well formed", "Mix \xE2\x80\x93 \xF0\x9F\x8E\xB8", "Mix \xE2\x80\x93 \xF0\x9F\x8E\xB8"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("t.stavio");
        // Every text a project holds: the title, a track's name and port, an
        // attribute's 8-bit text (in a nested list too) and its key.
        const std::string bad = c.stored, good = c.read;
        std::ofstream(path, std::ios::trunc)
            << "stavio-project 1\ntitle\t" << bad << "\ntrack\tin\tT" << bad << "\tP" << bad
            << "\nattributes\n  s\tname\t" << bad << "\n  object\tZ640\n    s\tMORPHTBL00\t" << bad
            << "\n    i\tK" << bad << "\t1\n  end\nend\n";
        std::string error;
        IPtr<Project> p = Project::load(path, error);
        ASSERT_TRUE(p) << error;
        EXPECT_EQ(p->titleText(), c.read);
        ASSERT_EQ(p->getTracks().size(), 1u);
        EXPECT_EQ(p->getTracks()[0].name, "T" + good);
        EXPECT_EQ(p->getTracks()[0].ports, std::vector<std::string>{"P" + good});
        FVariant v;
        ASSERT_EQ(p->getAttributes()->get("name", v), resultOk);
        EXPECT_EQ(std::string(v.getString8()), good);
        ASSERT_TRUE(p->write(path, error)) << error;
        std::string text;
        ASSERT_TRUE(readFile(path, text));
        const std::string expected = "stavio-project 1\ntitle\t" + good + "\nsamplerate\t48000\ntrack\tin\tT" + good +
                                     "\tP" + good + "\nattributes\n  s\tname\t" + good +
                                     "\n  object\tZ640\n    s\tMORPHTBL00\t" + good + "\n    i\tK" + good +
                                     "\t1\n  end\nend\n";
        EXPECT_EQ(text, expected);
    }
}

} // namespace stavio_test
