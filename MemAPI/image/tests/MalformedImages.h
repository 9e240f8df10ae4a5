// Hand-built data images, well-formed and malformed, with what a reader must
// make of them. Shared by the reader tests and the fuzzer's corpus maker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// Byte builder for images; uint32 header fields in the header's byte order,
// directory words big-endian.
class ImageBuilder {
public:
    // Appends 32 bytes: the 16-byte tag, the byte-order flag, three zeros and four-byte fields for
    // zero, version and length. The length is written as given and not compared with what follows,
    // which lets a case announce more or less than it holds.
    ImageBuilder& header(const std::string& tag, uint32_t length, uint32_t version = 10100,
                         bool bigEndian = false) {
        std::string t = tag;
        // Pads a short tag with zeros and cuts a longer one, so the fields after it stay at fixed
        // offsets.
        t.resize(16, '\0');
        bytes_.insert(bytes_.end(), t.begin(), t.end());
        bytes_.push_back(bigEndian ? 1 : 0);
        bytes_.insert(bytes_.end(), {0, 0, 0});
        u32(0, bigEndian);
        u32(version, bigEndian);
        u32(length, bigEndian);
        return *this;
    }
    ImageBuilder& words(const std::vector<uint16_t>& ws) {
        for (uint16_t w : ws) {
            bytes_.push_back(static_cast<uint8_t>(w >> 8));
            bytes_.push_back(static_cast<uint8_t>(w));
        }
        return *this;
    }
    ImageBuilder& raw(const std::vector<uint8_t>& bs) {
        bytes_.insert(bytes_.end(), bs.begin(), bs.end());
        return *this;
    }
    // Returns a copy; the builder keeps its bytes and can go on appending.
    std::vector<uint8_t> take() const { return bytes_; }

private:
    void u32(uint32_t v, bool bigEndian) {
        for (int i = 0; i < 4; ++i) {
            // Version 10100 (0x2774) becomes 74 27 00 00 in little-endian order and 00 00 27 74 in
            // big-endian order.
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            bytes_.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    std::vector<uint8_t> bytes_;
};

// Stands for "use the real length", so a SceneImage cannot announce this number itself; a case
// that needs it must call ImageBuilder::header directly.
constexpr uint32_t kAuto = 0xFFFFFFFF;

// "F_CurrentScene" + directory + "D_CurrentScene" + data; lengths are the
// real ones unless given.
struct SceneImage {
    std::vector<uint16_t> directory;
    std::vector<uint8_t> data;
    uint32_t version = 10100;
    uint32_t directoryLength = kAuto;
    uint32_t dataLength = kAuto;
    bool bigEndian = false;
    std::vector<uint8_t> oddTail;  // bytes appended to the directory

    // Puts the directory before the data; cases that need another order use ImageBuilder. The
    // bigEndian flag affects only the headers, so multi-byte values in data must already be in the
    // matching order.
    std::vector<uint8_t> build() const {
        const uint32_t dl = static_cast<uint32_t>(directory.size() * 2 + oddTail.size());
        ImageBuilder b;
        b.header("F_CurrentScene", directoryLength == kAuto ? dl : directoryLength, version, bigEndian)
            .words(directory)
            .raw(oddTail)
            .header("D_CurrentScene", dataLength == kAuto ? static_cast<uint32_t>(data.size()) : dataLength,
                    version, bigEndian)
            .raw(data);
        return b.take();
    }
};

// One value handed to the memory.
struct Stored {
    uint16_t uid;
    uint16_t channel;
    uint16_t element;
    // Signed items arrive sign-extended to 32 bits: the byte 0xFB of a signed item is expected as
    // 0xFFFFFFFB.
    uint32_t value;
    bool operator==(const Stored& o) const {
        return uid == o.uid && channel == o.channel && element == o.element && value == o.value;
    }
};

// For a refused image, stored lists the values delivered before the fault, so it need not be empty
// when result is an error.
struct ImageCase {
    const char* name;
    std::vector<uint8_t> image;
    int32_t result;
    std::vector<Stored> stored;
};

constexpr int32_t kOk = 0;
constexpr int32_t kNotFound = static_cast<int32_t>(0x80000009);
constexpr int32_t kUnknownId = static_cast<int32_t>(0x8000000A);
constexpr int32_t kMalformed = static_cast<int32_t>(0x8000000B);

// Two channels of a send level (16, unsigned 8-bit) and a pan (21, signed).
inline SceneImage twoChannelScene() {
    SceneImage s;
    // 0x8001 and a count open a group of channels, followed by id and attribute pairs. The
    // attribute's low byte is the width in bytes and 0x0100 marks unsigned. Data runs item by
    // item, and channel by channel within each. Several cases below change directory[0] or
    // directory[5], so keep these positions.
    s.directory = {0x8001, 2, 16, 0x0101, 21, 0x0001};
    s.data = {90, 91, 0xFB, 5};
    return s;
}

inline std::vector<Stored> twoChannelValues() {
    return {{16, 0, 0, 90}, {16, 1, 0, 91}, {21, 0, 0, 0xFFFFFFFB}, {21, 1, 0, 5}};
}

inline std::vector<ImageCase> imageCases() {
    std::vector<ImageCase> cases;
    // Each call changes a fresh scene, so no case inherits another's change.
    const auto with = [](auto change) {
        SceneImage s = twoChannelScene();
        change(s);
        return s.build();
    };
    const std::vector<Stored> all = twoChannelValues();
    const std::vector<Stored> none;

    cases.push_back({"well_formed", twoChannelScene().build(), kOk, all});
    {
        SceneImage s = twoChannelScene();
        s.bigEndian = true;
        s.directory = {0x8001, 1, 92, 0x0102, 21, 0x0001};
        s.data = {0x01, 0x2C, 0xF0};  // 300 big-endian, -16
        cases.push_back({"big_endian", s.build(), kOk, {{92, 0, 0, 300}, {21, 0, 0, 0xFFFFFFF0}}});
    }
    // A container: a foreign chunk first, then the data before the directory.
    {
        ImageBuilder b;
        // The reader has to compare the whole tag, not just its F_ prefix, and step over the chunk
        // by its length.
        b.header("F_All", 4).words({0, 0x0101});
        b.header("D_CurrentScene", 2).raw({7, 8});
        b.header("X_Other", 3).raw({1, 2, 3});
        b.header("F_CurrentScene", 8).words({0x8001, 2, 16, 0x0101});
        b.header("END_CHUNK", 0);
        cases.push_back({"container_any_order", b.take(), kOk, {{16, 0, 0, 7}, {16, 1, 0, 8}}});
    }
    cases.push_back({"empty", {}, kNotFound, none});
    {
        const std::vector<uint8_t> full = twoChannelScene().build();
        // 20 bytes are fewer than one 32-byte header.
        cases.push_back({"short_header", std::vector<uint8_t>(full.begin(), full.begin() + 20), kNotFound, none});
    }
    {
        ImageBuilder b;
        b.header("F_CurrentScene", 12).words({0x8001, 2, 16, 0x0101, 21, 0x0001});
        cases.push_back({"missing_data_header", b.take(), kNotFound, none});
    }
    {
        ImageBuilder b;
        b.header("D_CurrentScene", 2).raw({1, 2});
        cases.push_back({"missing_directory_header", b.take(), kNotFound, none});
    }
    {
        ImageBuilder b;
        // The end chunk stops the search, even though a complete scene follows it.
        b.header("END_CHUNK", 0);
        const auto scene = twoChannelScene().build();
        b.raw(scene);
        cases.push_back({"end_chunk_first", b.take(), kNotFound, none});
    }
    {
        ImageBuilder b;
        // Added to the 32 header bytes in 32-bit arithmetic, this length would wrap to 16, a
        // position back inside the image.
        b.header("X_Huge", 0xFFFFFFF0u);
        b.raw(twoChannelScene().build());
        cases.push_back({"foreign_length_past_end", b.take(), kNotFound, none});
    }
    // The search has to step over the directory to reach the data header, so a false length there
    // means not found.
    cases.push_back({"directory_length_past_end_before_data",
                     with([](SceneImage& s) { s.directoryLength = 0x7FFFFFFF; }), kNotFound, none});
    {
        // With the data first, both headers are found and the same kind of false length is
        // reported as malformed instead.
        ImageBuilder b;
        b.header("D_CurrentScene", 4).raw({90, 91, 0xFB, 5});
        b.header("F_CurrentScene", 400).words({0x8001, 2, 16, 0x0101, 21, 0x0001});
        cases.push_back({"directory_length_past_end", b.take(), kMalformed, none});
    }
    cases.push_back({"data_length_past_end", with([](SceneImage& s) { s.dataLength = 0x10000; }), kMalformed,
                     all});
    // The data header honestly says 3, but the directory calls for four values.
    cases.push_back({"truncated_data", with([](SceneImage& s) { s.data.resize(3); }), kMalformed,
                     {all[0], all[1], all[2]}});
    // All four bytes are present; the announced length is what ends the reading.
    cases.push_back({"data_length_short", with([](SceneImage& s) { s.dataLength = 1; }), kMalformed, {all[0]}});
    cases.push_back({"bad_marker", with([](SceneImage& s) { s.directory[0] = 0x8002; }), kMalformed, none});
    // Items before the first marker count as one channel, so 90 is delivered before the marker
    // that lacks its count.
    cases.push_back({"marker_without_count",
                     with([](SceneImage& s) { s.directory = {16, 0x0101, 0x8001}; s.data = {90}; }), kMalformed,
                     {{16, 0, 0, 90}}});
    cases.push_back({"unknown_width", with([](SceneImage& s) { s.directory[5] = 0x0003; }), kMalformed,
                     {all[0], all[1]}});
    // An unknown id can only be skipped if its width is known, so item 16 is not reached.
    cases.push_back({"unknown_width_of_unknown_id",
                     with([](SceneImage& s) { s.directory = {0x8001, 2, 200, 0x0103, 16, 0x0101}; }),
                     kMalformed, none});
    cases.push_back({"unknown_id_skipped",
                     with([](SceneImage& s) {
                         // Two channels of two bytes are passed over, which leaves 90 and 91 for
                         // item 16.
                         s.directory = {0x8001, 2, 200, 0x0102, 16, 0x0101};
                         s.data = {1, 2, 3, 4, 90, 91};
                     }),
                     kOk, {all[0], all[1]}});
    // Item 21 is signed for the reader but unsigned here, so its values are passed over without an
    // error.
    cases.push_back({"signedness_differs_skipped",
                     with([](SceneImage& s) { s.directory[5] = 0x0101; }), kOk, {all[0], all[1]}});
    // 65535 channels of 65535 four-byte elements need 17,179,344,900 bytes, more than a 32-bit
    // size can hold.
    cases.push_back({"skipped_values_past_end",
                     with([](SceneImage& s) { s.directory = {0x8001, 0xFFFF, 200, 0x4104, 0xFFFF}; }), kMalformed,
                     none});
    cases.push_back({"old_version_unknown_id",
                     with([](SceneImage& s) {
                         // Without attribute words nothing tells the width of id 200, so it cannot
                         // be skipped as in the newer version.
                         s.version = 10000;
                         s.directory = {0x8001, 2, 16, 200};
                         s.data = {90, 91, 1, 2};
                     }),
                     kUnknownId, {all[0], all[1]}});
    cases.push_back({"old_version_from_table",
                     with([](SceneImage& s) {
                         // Width and sign come from the reader's own table, and 0xFB still arrives
                         // as -5.
                         s.version = 10000;
                         s.directory = {0x8001, 2, 16, 21};
                     }),
                     kOk, all});
    cases.push_back({"attribute_missing",
                     with([](SceneImage& s) { s.directory = {0x8001, 2, 16, 0x0101, 21}; }), kMalformed,
                     {all[0], all[1]}});
    // 0x4000 in the attribute announces a count word, but the directory ends first, so 65 is not
    // delivered.
    cases.push_back({"array_count_missing",
                     with([](SceneImage& s) { s.directory = {0x8001, 1, 126, 0x4001}; s.data = {65}; }),
                     kMalformed, none});
    // The length becomes 13: six whole words are used, then the single byte left over is refused.
    cases.push_back({"odd_directory_length",
                     with([](SceneImage& s) { s.oddTail = {0x80}; }), kMalformed, all});
    cases.push_back({"huge_channel_count",
                     with([](SceneImage& s) { s.directory = {0x8001, 0xFFFF, 16, 0x0101}; s.data = {1, 2, 3}; }),
                     kMalformed, {{16, 0, 0, 1}, {16, 1, 0, 2}, {16, 2, 0, 3}}});
    cases.push_back({"array_count_zero_means_one",
                     with([](SceneImage& s) { s.directory = {0x8001, 1, 126, 0x4001, 0}; s.data = {65}; }),
                     kOk, {{126, 0, 0, 65}}});
    return cases;
}

}  // namespace image_test
