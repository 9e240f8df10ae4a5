/*
 * Checks the memory stream's limits and the line reading and writing built on it. Data goes
 * through small buffers, and the tests compare the returned counts, the text and the marker, since
 * the marker decides where the next read or write begins.
 */
#include "framework/model/YStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MemoryStream, WritesStopAtCapacityAndMarkersClamp)
{
    unsigned char buffer[8];
    YMemoryStream s(buffer, 8, 0);
    EXPECT_EQ(s.Write("0123456789", 10), 8);
    EXPECT_EQ(s.GetLength(), 8);
    // From a length of 8, three back from the end is 5. Targets beyond either end are held at 8 or
    // 0.
    EXPECT_EQ(s.SetMarker(-3, kQRP_StreamFrom_End), 5);
    EXPECT_EQ(s.SetMarker(20, kQRP_StreamFrom_Begin), 8);
    EXPECT_EQ(s.SetMarker(-20, kQRP_StreamFrom_Current), 0);
    char out[4] = {'x', 'x', 'x', 'x'};
    s.SetMarker(0, kQRP_StreamFrom_End);
    EXPECT_EQ(s.Read(out, 4), 0);
    EXPECT_EQ(out[0], 'x');
}

struct LineCase {
    const char* what;
    // A std::string and not a C string, so that a zero byte can be part of the data.
    std::string bytes;
    const char* delimiters;
    long length;
    long result;
    const char* text;
    long marker;
};

TEST(StreamLines, ReadLineCuts)
{
    // The marker shows what was consumed: CR LF counts as one ending and moves it to 4, and a
    // delimiter is skipped too. With the embedded zero the text ends at "ab", but the marker
    // passes the whole line to 5.
    const LineCase cases[] = {
        {"CR LF", "ab\r\nc", nullptr, 10, 2, "ab", 4},
        {"LF before CR LF", "ab\nc\r\n", nullptr, 10, 2, "ab", 3},
        {"lone CR", "ab\rc", nullptr, 10, 2, "ab", 3},
        {"delimiter", "ab,c", ",", 10, 2, "ab", 3},
        {"no line end", "abc", nullptr, 10, 3, "abc", 3},
        {"cut by length", "abcdef\n", nullptr, 3, 3, "abc", 3},
        {"end of data", "", nullptr, 10, 0, "", 0},
        {"embedded zero", std::string("ab\0c\n", 5), nullptr, 10, 2, "ab", 5},
    };
    for (const LineCase& c : cases) {
        std::string data = c.bytes;
        YMemoryStream s(data.empty() ? nullptr : &data[0], long(data.size()), long(data.size()));
        // Room for the longest request of 10 plus the terminator, filled with x so that a missing
        // terminator shows.
        char line[11];
        std::memset(line, 'x', sizeof line);
        EXPECT_EQ(s.ReadLine(line, c.length, c.delimiters), c.result) << c.what;
        EXPECT_STREQ(line, c.text) << c.what;
        EXPECT_EQ(s.GetMarker(), c.marker) << c.what;
    }
}

TEST(StreamLines, WriteLineEndings)
{
    unsigned char buffer[32] = {};
    YMemoryStream s(buffer, 32, 0);
    // Length 0 writes the whole string, and the result of 2 leaves out the line ending.
    EXPECT_EQ(s.WriteLine("ab", 0), 2);
    s.SetWriteLineFunc(YStream::WriteLineCRLF);
    s.WriteLine("c", 1);
    s.SetWriteLineFunc(YStream::WriteLineCR);
    s.WriteLine("d", 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(s.GetLength())), "ab\nc\r\nd\r");
}

} // namespace
