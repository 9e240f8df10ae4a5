// A shared object's file is checked against its own headers before it is
// loaded: copies of a real library cut at each part, crafted headers, and
// files that are no library.
#include "LibraryFile.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

std::string testLibraryPath()
{
    return envOr("ZQ640_TEST_STAGE_DIR", ".") + "/plugins/TestThing.bundle/Contents/Linux/TestThing.so";
}

// The furthest end of a loaded segment in the file (p_filesz) and in memory
// (p_memsz), from the segment's place in the file.
struct LoadEnds {
    size_t file = 0, memory = 0;
};
LoadEnds loadEnds(const std::string& image)
{
    LoadEnds ends;
    Elf64_Ehdr eh;
    if (image.size() < sizeof eh)
        return ends;
    std::memcpy(&eh, image.data(), sizeof eh);
    for (size_t i = 0; i < eh.e_phnum && eh.e_phoff + (i + 1) * sizeof(Elf64_Phdr) <= image.size(); ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, image.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type != PT_LOAD)
            continue;
        ends.file = std::max(ends.file, size_t(ph.p_offset + ph.p_filesz));
        ends.memory = std::max(ends.memory, size_t(ph.p_offset + ph.p_memsz));
    }
    return ends;
}

TEST(LibraryFile, IsRefusedWhenShorterThanItsHeadersSay)
{
    const std::string good = readTextFile(testLibraryPath());
    ASSERT_GT(good.size(), sizeof(Elf64_Ehdr)) << testLibraryPath();
    Elf64_Ehdr eh;
    std::memcpy(&eh, good.data(), sizeof eh);
    ASSERT_EQ(eh.e_ident[EI_CLASS], ELFCLASS64);
    const size_t phEnd = eh.e_phoff + size_t(eh.e_phnum) * eh.e_phentsize;
    // The end of the last loaded segment: the file cut one byte before it.
    const size_t loadEnd = loadEnds(good).file;
    const size_t shEnd = eh.e_shoff + size_t(eh.e_shnum) * eh.e_shentsize;
    ASSERT_LT(phEnd, loadEnd);
    ASSERT_LE(loadEnd, eh.e_shoff) << "the section headers come after the loaded segments";
    ASSERT_EQ(shEnd, good.size());
    // Stripped, a library ends soon after its segments' file bytes: a
    // segment's zero-filled memory reaches past the file's end, which the
    // file need not hold.
    const std::string stripped = readTextFile(ZQ_STRIPPED_TEST_LIBRARY);
    ASSERT_LE(loadEnds(stripped).file, stripped.size()) << ZQ_STRIPPED_TEST_LIBRARY;
    ASSERT_GT(loadEnds(stripped).memory, stripped.size()) << "the fixture's data ends in its file";

    // Program headers that would need more than the reader's cap.
    std::string capped = good.substr(0, sizeof eh);
    Elf64_Ehdr many = eh;
    many.e_phnum = 0xfffe;
    many.e_shoff = 0;
    many.e_shnum = 0;
    std::memcpy(&capped[0], &many, sizeof many);

    const struct {
        const char* what;
        std::string content;
        size_t sparseSize;  // made this long with a hole, when not 0
        const char* reason;  // nullptr: whole
    } cases[] = {
        {"the library as built", good, 0, nullptr},
        {"a stripped library whose data ends past the file in memory", stripped, 0, nullptr},
        {"a copy cut to 64 KiB", good.substr(0, std::min(good.size() - 1, size_t(64) << 10)), 0, "cut short: "},
        {"only the start of the identification", good.substr(0, 10), 0,
         "cut short: the ELF header ends at byte 16, the file has 10 bytes"},
        {"a header cut short", good.substr(0, 40), 0, "cut short: the ELF header ends at byte 64, the file has 40 bytes"},
        {"program headers cut short", good.substr(0, phEnd - 1), 0,
         "cut short: the program header table ends at byte "},
        {"a loaded segment cut short", good.substr(0, loadEnd - 1), 0, "cut short: loaded segment "},
        {"section headers cut short", good.substr(0, shEnd - 1), 0, "cut short: the section header table ends at byte "},
        {"program headers past the reader's cap", capped, 64 + size_t(0xfffe) * sizeof(Elf64_Phdr), "larger than 64 KiB"},
        {"a file that is no library", "this is not an ELF file", 0, nullptr},
        {"an empty file", "", 0, nullptr},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("lib.so", c.content);
        if (c.sparseSize)
            ASSERT_EQ(::truncate((dir / "lib.so").c_str(), off_t(c.sparseSize)), 0);
        std::string why = "left from before";
        const bool whole = ZQLibraryFileIsWhole(dir / "lib.so", why);
        if (!c.reason) {
            EXPECT_TRUE(whole) << why;
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_FALSE(whole);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        struct stat st;
        ASSERT_EQ(::stat((dir / "lib.so").c_str(), &st), 0);
        if (std::string(c.reason).rfind("cut short", 0) == 0)
            EXPECT_NE(why.find(", the file has " + std::to_string(st.st_size) + " bytes"), std::string::npos) << why;
    }

    // Not a file to read: never opened, so never waited on.
    ASSERT_EQ(::mkfifo((dir / "fifo.so").c_str(), 0600), 0);
    std::string why;
    EXPECT_FALSE(ZQLibraryFileIsWhole(dir / "fifo.so", why));
    EXPECT_EQ(why, "not a regular file");
    EXPECT_FALSE(ZQLibraryFileIsWhole(dir.path(), why));
    EXPECT_EQ(why, "not a regular file");
    EXPECT_FALSE(ZQLibraryFileIsWhole(dir / "absent.so", why));
    EXPECT_EQ(why, std::strerror(ENOENT));
}

}  // namespace
