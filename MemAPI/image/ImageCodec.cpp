/*
 * Writes and reads data images made of two chunks: a directory that names the items with their
 * channel counts, and the values in the same order. imageSize and writeImage run the same two
 * emitters, once only counting and once into the buffer, so size and content agree as long as the
 * reader gives the same answers. For reading, locateImage must come first: it finds both chunks
 * and fills the layout, and readImage then walks directory and data side by side. The layout
 * points into the caller's image, which must outlive it.
 */
#include "ImageCodec.h"

#include <algorithm>
#include <cstring>

namespace smd {
namespace {

// The top bit sets the marker apart from an item id in the directory. The word after it is the
// channel count.
constexpr uint16_t kRepeatMarker = 0x8001;
// When this bit is set in an attribute, a further word with the element count follows.
constexpr uint16_t kArrayAttribute = 0x4000;
constexpr size_t kTagSize = 16;
constexpr size_t kTagCompare = 15;  // tags compare up to their first zero, at most 15 characters

// Output that either writes into a buffer or, without one, only counts.
class ImageOut {
public:
    // Writing starts at offset `at`, and pos() counts from the start of the buffer, so callers
    // subtract their start to get a length.
    ImageOut(uint8_t* buffer, size_t capacity, size_t at) : buffer_(buffer), capacity_(capacity), pos_(at) {}

    // Directory words are big-endian whatever the header's order byte says; that byte governs the
    // header's numbers and the data.
    void be16(uint16_t w) {
        byte(static_cast<uint8_t>(w >> 8));
        byte(static_cast<uint8_t>(w));
    }
    // Writes the low `width` bytes, lowest first: 0x1234 with width 2 becomes 34 12. Higher bytes
    // are cut off.
    void le(uint32_t v, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            byte(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    size_t pos() const { return pos_; }
    bool overflow() const { return overflow_; }

private:
    void byte(uint8_t b) {
        if (buffer_ != nullptr) {
            if (pos_ < capacity_) {
                buffer_[pos_] = b;
            } else {
                overflow_ = true;
            }
        }
        // The position advances even when the byte did not fit, so it still tells the size that
        // would have been needed.
        ++pos_;
    }

    uint8_t* buffer_;
    size_t capacity_;
    size_t pos_;
    bool overflow_ = false;
};

// The channels of a repeat marker that an operation on `channel` covers.
struct ChannelRange {
    // The range is half open; equal ends mean no channel.
    uint32_t first;
    uint32_t end;
};

// With a marker for 28 channels, channel 5 gives 5 to 6, all channels give 0 to 28, and channel 30
// gives an empty range, so the item takes no data bytes.
ChannelRange channelsOf(uint16_t markerChannels, uint16_t channel) {
    if (channel == kAllChannels) {
        return {0, markerChannels};
    }
    return channel < markerChannels ? ChannelRange{channel, channel + 1u} : ChannelRange{0, 0};
}

// Kind goes in the high byte and width in the low byte: kind 1, width 2 with the array bit is
// 0x4102.
uint16_t attributeOf(const ItemFormat& f) {
    return static_cast<uint16_t>((f.kind << 8) | f.width | (f.isArray ? kArrayAttribute : 0));
}

void emitDirectory(ImageOut& out, const T_FILE_ITEM* list, uint32_t version) {
    for (const T_FILE_ITEM* row = list; row->kind != kFileItemEnd; ++row) {
        if (smd_IsRepeatRow(*row)) {
            out.be16(kRepeatMarker);
            out.be16(smd_RepeatCount(*row));
            continue;
        }
        out.be16(row->uid);
        // Older versions list the ids alone, so their reader has to take width and kind from its
        // own item table.
        if (version >= kImageVersion) {
            ItemFormat f;
            itemFormat(row->uid, f);
            out.be16(attributeOf(f));
            if (f.isArray) {
                out.be16(f.elements);
            }
        }
    }
}

void emitData(ImageOut& out, const T_FILE_ITEM* list, uint16_t channel, const ValueReader& read) {
    // Items before the first repeat row count as having one channel; readImage starts with the
    // same value.
    uint16_t markerChannels = 1;
    for (const T_FILE_ITEM* row = list; row->kind != kFileItemEnd; ++row) {
        if (smd_IsRepeatRow(*row)) {
            markerChannels = smd_RepeatCount(*row);
            continue;
        }
        ItemFormat f;
        if (!itemFormat(row->uid, f)) {
            continue;
        }
        const ChannelRange channels = channelsOf(markerChannels, channel);
        for (uint32_t ch = channels.first; ch < channels.end; ++ch) {
            for (uint16_t e = 0; e < f.elements; ++e) {
                uint32_t value = 0;
                // A refused value takes no bytes at all, not even zeros, so sizing with a
                // different reader would give a different length.
                if (read(row->uid, static_cast<uint16_t>(ch), e, value)) {
                    out.le(value, f.width);
                }
            }
        }
    }
}

// Header layout: tag in bytes 0 to 15, byte order at 16, user word at 20, version at 24, length at
// 28. Bytes 17 to 19 are not written, so they keep what the caller's buffer held. The length
// covers only what follows the header.
void writeHeader(uint8_t* at, const char* prefix, const char* dataName, uint32_t userWord, uint32_t version,
                 uint32_t length) {
    char tag[kTagSize] = {};
    const size_t p = std::strlen(prefix);
    std::memcpy(tag, prefix, p);
    // At most 15 characters are kept, so the last tag byte stays zero. "D_MorphingTable" is
    // exactly 15 long and just fits.
    for (size_t i = 0; dataName[i] != 0 && p + i < kTagCompare; ++i) {
        tag[p + i] = dataName[i];
    }
    std::memcpy(at, tag, kTagSize);
    at[16] = 0;  // little-endian
    ImageOut out(at, kImageHeaderSize, 20);
    out.le(userWord, 4);
    out.le(version, 4);
    out.le(length, 4);
}

// ---- Reading ---------------------------------------------------------------

uint32_t readU32(const uint8_t* p, bool bigEndian) {
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    if (bigEndian) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

uint16_t readBE16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

struct Header {
    size_t at = 0;
    bool bigEndian = false;
    uint32_t version = 0;
    uint32_t length = 0;
};

// The caller must make sure that a full header lies at `at`. The order byte is read first because
// version and length depend on it.
Header headerAt(const uint8_t* image, size_t at) {
    Header h;
    h.at = at;
    h.bigEndian = image[at + 16] != 0;
    h.version = readU32(image + at + 24, h.bigEndian);
    h.length = readU32(image + at + 28, h.bigEndian);
    return h;
}

bool tagIs(const uint8_t* tag, const char (&want)[kTagSize]) {
    for (size_t i = 0; i < kTagCompare; ++i) {
        if (tag[i] != static_cast<uint8_t>(want[i])) {
            return false;
        }
        // Both tags ended at the same place, so bytes after the zero in the image are ignored. A
        // longer name does not match, since its next character was compared with this zero.
        if (want[i] == 0) {
            return true;
        }
    }
    return true;
}

void makeTag(const char* prefix, const char* dataName, char (&tag)[kTagSize]) {
    std::memset(tag, 0, kTagSize);
    size_t n = 0;
    for (const char* s = prefix; *s != 0 && n < kTagCompare; ++s) {
        tag[n++] = *s;
    }
    for (const char* s = dataName; *s != 0 && n < kTagCompare; ++s) {
        tag[n++] = *s;
    }
}

// Steps from header to header, each 32 bytes plus its length, from the first
// byte. Offsets are 64-bit, so a huge length runs past the end instead of
// wrapping around.
bool findHeader(const uint8_t* image, size_t size, const char* prefix, const char* dataName, Header& found) {
    char want[kTagSize];
    makeTag(prefix, dataName, want);
    char end[kTagSize];
    makeTag("END_CHUNK", "", end);
    size_t at = 0;
    // The first test protects the subtraction: a length that led past the end would make size - at
    // wrap to a huge number.
    while (at <= size && size - at >= kImageHeaderSize) {
        const Header h = headerAt(image, at);
        if (tagIs(image + at, want)) {
            found = h;
            return true;
        }
        // Only an end chunk of length 0 stops the walk; one with a length is stepped over like any
        // other chunk.
        if (h.length == 0 && tagIs(image + at, end)) {
            return false;
        }
        // A chunk at 0 with length 100 puts the next header at 132.
        at += kImageHeaderSize + h.length;
    }
    return false;
}

// Kind 0 is signed and is extended to 32 bits: the byte 0xFF becomes 0xFFFFFFFF, but 255 for other
// kinds. Widths other than 1 and 2 read four bytes, so the caller must have checked the width and
// the bytes left.
uint32_t readValue(const uint8_t* p, uint8_t width, uint8_t kind, bool bigEndian) {
    const bool isSigned = kind == 0;
    switch (width) {
    case 1:
        return isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[0]))) : p[0];
    case 2: {
        const uint16_t w = bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1])
                                     : static_cast<uint16_t>((p[1] << 8) | p[0]);
        return isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w))) : w;
    }
    default:
        return readU32(p, bigEndian);
    }
}

// Reads 16-bit directory words without running past the directory's end.
class DirectoryWalk {
public:
    DirectoryWalk(const uint8_t* p, size_t length) : p_(p), left_(length) {}
    bool done() const { return left_ == 0; }
    bool next(uint16_t& w) {
        // A single byte left over makes next() fail while done() is still false, so a directory of
        // odd length is reported as malformed.
        if (left_ < 2) {
            return false;
        }
        w = readBE16(p_);
        p_ += 2;
        left_ -= 2;
        return true;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

}  // namespace

int32_t imageSize(const T_FILE_ITEM* list, uint32_t version, uint16_t channel, const ValueReader& read,
                  uint32_t& size) {
    size = 0;
    if (list == nullptr) {
        return kImageNoList;
    }
    ImageOut directory(nullptr, 0, 0);
    emitDirectory(directory, list, version);
    ImageOut data(nullptr, 0, 0);
    emitData(data, list, channel, read);
    // One item of two bytes, one channel, after a repeat row: 64 for the headers, 8 for the
    // directory (marker, count, id, attribute) and 2 for the data make 74.
    size = static_cast<uint32_t>(2 * kImageHeaderSize + directory.pos() + data.pos());
    return kImageOk;
}

// The headers are written last because their lengths are known only after both emitters have run.
// On failure the buffer may already hold part of the directory and data, but no headers.
int32_t writeImage(uint8_t* buffer, size_t capacity, const char* dataName, uint32_t userWord, uint32_t version,
                   const T_FILE_ITEM* list, uint16_t channel, const ValueReader& read) {
    if (list == nullptr) {
        return kImageNoList;
    }
    if (buffer == nullptr || capacity < 2 * kImageHeaderSize) {
        return kImageMalformed;
    }
    if (dataName == nullptr) {
        dataName = "";
    }
    ImageOut directory(buffer, capacity, kImageHeaderSize);
    emitDirectory(directory, list, version);
    const size_t directoryLength = directory.pos() - kImageHeaderSize;
    const size_t dataHeader = directory.pos();
    ImageOut data(buffer, capacity, dataHeader + kImageHeaderSize);
    emitData(data, list, channel, read);
    const size_t dataLength = data.pos() - dataHeader - kImageHeaderSize;
    // The comparison with the capacity catches what the flags miss: if no value is written, a data
    // header that reaches past the end sets no overflow. With capacity 70 and a directory of 8
    // bytes, the data would start at 72.
    if (directory.overflow() || data.overflow() || data.pos() > capacity) {
        return kImageMalformed;
    }
    writeHeader(buffer, "F_", dataName, userWord, version, static_cast<uint32_t>(directoryLength));
    writeHeader(buffer + dataHeader, "D_", dataName, userWord, version, static_cast<uint32_t>(dataLength));
    return kImageOk;
}

int32_t locateImage(const uint8_t* image, size_t size, const char* dataName, ImageLayout& layout) {
    layout = ImageLayout();
    if (image == nullptr) {
        return kImageNotFound;
    }
    if (dataName == nullptr) {
        dataName = "";
    }
    Header f;
    Header d;
    // Each search starts at the first byte, so the two chunks may come in either order with others
    // between them.
    if (!findHeader(image, size, "F_", dataName, f) || !findHeader(image, size, "D_", dataName, d)) {
        return kImageNotFound;
    }
    const size_t directoryAt = f.at + kImageHeaderSize;
    // A cut directory is refused outright, since the data cannot be understood without it. The
    // subtraction cannot wrap because findHeader only returns headers that lie fully inside the
    // image.
    if (f.length > size - directoryAt) {
        return kImageMalformed;
    }
    const size_t dataAt = d.at + kImageHeaderSize;
    layout.directory = image + directoryAt;
    layout.directoryLength = f.length;
    layout.version = f.version;
    layout.data = image + dataAt;
    // Cut data is accepted here and only noted: with a length of 100 and 60 bytes left, dataLength
    // is 60 and dataCut is set, so readImage can still store the values that did arrive.
    layout.dataLength = std::min<size_t>(d.length, size - dataAt);
    layout.dataCut = layout.dataLength < d.length;
    layout.dataBigEndian = d.bigEndian;
    return kImageOk;
}

// Directory and data advance together, so each item must consume exactly its bytes, stored or not;
// one wrong step would shift all later values.
int32_t readImage(const ImageLayout& layout, uint16_t channel, const ValueStore& store) {
    DirectoryWalk dir(layout.directory, layout.directoryLength);
    const uint8_t* data = layout.data;
    size_t dataLeft = layout.dataLength;
    uint16_t markerChannels = 1;
    while (!dir.done()) {
        uint16_t word = 0;
        if (!dir.next(word)) {
            return kImageMalformed;
        }
        if (word & 0x8000) {
            // Any other word with the top bit set is refused, as its length and meaning are not
            // known here.
            if (word != kRepeatMarker || !dir.next(markerChannels)) {
                return kImageMalformed;
            }
            continue;
        }
        const uint16_t uid = word;
        ItemFormat f;
        bool applies = false;
        if (layout.version >= kImageVersion) {
            uint16_t attribute = 0;
            if (!dir.next(attribute)) {
                return kImageMalformed;
            }
            uint16_t elements = 1;
            if ((attribute & kArrayAttribute) && (!dir.next(elements))) {
                return kImageMalformed;
            }
            const uint8_t kind = static_cast<uint8_t>((attribute & ~kArrayAttribute) >> 8);
            ItemFormat table;
            // An item is stored only if the item table knows it with the same kind. Its width may
            // differ from the table's, because reading goes by the width in the image.
            applies = itemFormat(uid, table) && table.kind == kind;
            f.width = static_cast<uint8_t>(attribute & 0xFF);
            f.kind = kind;
            // An element count of 0 is read as 1.
            f.elements = elements == 0 ? 1 : elements;
        } else {
            // Without an attribute, the width of an unknown item is unknown too, so it cannot be
            // skipped and reading ends here.
            if (!itemFormat(uid, f)) {
                return kImageUnknownId;
            }
            applies = true;
        }
        if (f.width != 1 && f.width != 2 && f.width != 4) {
            return kImageMalformed;
        }
        // For a single channel the data is taken to hold that channel's values alone, as emitData
        // writes them, so an image must be read with the channel it was written for.
        const ChannelRange channels = channelsOf(markerChannels, channel);
        // 64 bits are needed: 65535 channels times 65535 elements times 4 bytes does not fit in
        // 32.
        const uint64_t values = uint64_t{channels.end - channels.first} * f.elements;
        if (!applies) {
            if (values * f.width > dataLeft) {
                return kImageMalformed;
            }
            // An item that is not stored still has its bytes stepped over, so the next one starts
            // in the right place.
            data += values * f.width;
            dataLeft -= values * f.width;
            continue;
        }
        for (uint32_t ch = channels.first; ch < channels.end; ++ch) {
            for (uint16_t e = 0; e < f.elements; ++e) {
                // Checked for each value and not for the whole item, so the values before a cut
                // are stored before the failure is returned.
                if (dataLeft < f.width) {
                    return kImageMalformed;
                }
                store(uid, static_cast<uint16_t>(ch), e, readValue(data, f.width, f.kind, layout.dataBigEndian));
                data += f.width;
                dataLeft -= f.width;
            }
        }
    }
    // Cut data is reported even if the directory needed none of the missing bytes. Data left over
    // in a complete chunk is not an error.
    return layout.dataCut ? kImageMalformed : kImageOk;
}

}  // namespace smd
