// The file stream and the read-only window.
#include "SdkTestUtil.h"

#include "TestDirs.h"

#include "sdk/base/streams/filestream.h"
#include "sdk/base/streams/readonlybstream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace sdktest;

namespace {

// Exercises the two streams with small known contents. FileStream is written, closed by its last
// release and opened again for reading, with seeks and reads that run out of range.
// ReadOnlyBStream shows a fixed range of another stream, keeps a reference to that source while it
// lives, and clamps positions to its range instead of failing.
TEST(FileStream, WritesReadsSeeksAndCloses)
{
    TempDir dir;
    std::string path = dir / "state.bin";
    FileStream* missing = FileStream::open((dir / "missing/x.bin").c_str(), "rb");
    // errno is saved at once, because a later library call, even inside a test macro, may
    // overwrite it.
    int error = errno;
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(ENOENT, error);

    FileStream* out = FileStream::open(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    char data[] = "0123456789";
    int32 done = 0;
    EXPECT_EQ(resultOk, out->write(data, 10, &done));
    EXPECT_EQ(10, done);
    int64 pos = -1;
    EXPECT_EQ(resultOk, out->tell(&pos));
    EXPECT_EQ(10, pos);
    EXPECT_EQ(0u, out->release());  // closes the file

    FileStream* in = FileStream::open(path.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    char buffer[16] = {0};
    EXPECT_EQ(resultOk, in->seek(4, fromStart, &pos));
    EXPECT_EQ(4, pos);
    EXPECT_EQ(resultOk, in->read(buffer, 3, &done));
    EXPECT_EQ("456", std::string(buffer, 3));
    EXPECT_EQ(resultOk, in->seek(-2, fromEnd, &pos));
    EXPECT_EQ(8, pos);
    EXPECT_EQ(resultFalse, in->read(buffer, 5, &done));  // only two bytes left
    EXPECT_EQ(2, done);
    // The short read stopped at 10, so this moves to 9; the null result pointer shows that the new
    // position is optional.
    EXPECT_EQ(resultOk, in->seek(-1, fromCurrent, nullptr));
    EXPECT_EQ(resultFalse, in->seek(-100, fromStart, &pos));
    EXPECT_EQ(resultFalse, in->seek(0, 7, &pos));
    EXPECT_EQ(resultFalse, in->write(data, 1, &done));  // opened for reading

    void* obj = nullptr;
    EXPECT_EQ(resultOk, in->queryInterface(IBStream::iid, &obj));
    EXPECT_EQ(static_cast<IBStream*>(in), obj);
    // queryInterface added a reference, and this release gives it back, leaving the one from open.
    EXPECT_EQ(1u, in->release());
    EXPECT_EQ(noInterface, in->queryInterface(IDependent::iid, &obj));
    EXPECT_EQ(nullptr, obj);
    in->release();
}

TEST(ReadOnlyWindow, ReadsStopAtTheEndOfTheWindow)
{
    MemoryStream source("0123456789ABCDEF");
    // The window covers source bytes 4 to 9, that is "456789".
    auto* window = new ReadOnlyBStream(&source, 4, 6);
    EXPECT_EQ(2, source.refCount);
    char buffer[16] = {0};
    int32 done = -1;
    // A short read counts as success here, whereas FileStream answers resultFalse; callers must
    // look at done.
    EXPECT_EQ(resultOk, window->read(buffer, 10, &done));
    EXPECT_EQ(6, done);
    EXPECT_EQ("456789", std::string(buffer, 6));
    EXPECT_EQ(resultOk, window->read(buffer, 10, &done));
    EXPECT_EQ(0, done);

    int64 pos = -1;
    // The rows run in order on one window, so relative moves start from the row before. Positions
    // are held within 0 to 6: from 5, a move of -9 gives 0. The unknown mode 9 leaves position 3
    // alone. The extreme offsets must be clamped without overflowing the sum.
    struct Case {
        int64 offset;
        int32 mode;
        int64 position;
    } const kCases[] = {
        {-5, fromStart, 0}, {100, fromEnd, 6}, {-2, fromEnd, 4}, {1, fromCurrent, 5},
        {-9, fromCurrent, 0}, {3, fromStart, 3}, {2, 9, 3}, {INT64_MAX, fromCurrent, 6},
        {INT64_MIN, fromCurrent, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(resultOk, window->seek(c.offset, c.mode, &pos));
        EXPECT_EQ(c.position, pos) << c.offset << " mode " << c.mode;
    }
    window->seek(4, fromStart, nullptr);
    EXPECT_EQ(resultOk, window->read(buffer, 1, &done));
    EXPECT_EQ('8', buffer[0]);
    EXPECT_EQ(resultOk, window->tell(&pos));
    EXPECT_EQ(5, pos);

    EXPECT_EQ(notImplemented, window->write(buffer, 1, &done));
    EXPECT_EQ(0, done);
    void* obj = nullptr;
    EXPECT_EQ(resultOk, window->queryInterface(IBStream::iid, &obj));
    EXPECT_EQ(static_cast<IBStream*>(&source), obj);  // the source answers with itself
    // Drops the reference that queryInterface added to the source, so the last check sees only
    // what the window held.
    source.release();
    EXPECT_EQ(0u, window->release());
    EXPECT_EQ(1, source.refCount);
}

TEST(ReadOnlyWindow, WithoutASource)
{
    auto* window = new ReadOnlyBStream(nullptr, 0, 10);
    char buffer[4];
    int32 done = -1;
    // done is set to 0 even on failure, so a caller never sees a stale count.
    EXPECT_EQ(notInitialized, window->read(buffer, 4, &done));
    EXPECT_EQ(0, done);
    void* obj = nullptr;
    EXPECT_EQ(resultFalse, window->queryInterface(IBStream::iid, &obj));
    window->release();
}

} // namespace
