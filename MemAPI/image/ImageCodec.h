// Data image bytes: the directory of the items an image holds, then their
// values. Pure functions over buffers; the memory is reached through the
// callbacks, so the caller decides about locks.
//
//   32-byte header  "F_<name>", byte order, user word, version, directory length
//   directory       big-endian 16-bit words: 0x8001 <channels> | id [attribute [count]]
//   32-byte header  "D_<name>", ..., data length
//   data            each value in its item's width, little-endian
#pragma once

#include "FileItemList.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace smd {

constexpr uint32_t kImageVersion = 10100;  // directories carry attribute words from here on
constexpr size_t kImageHeaderSize = 32;
constexpr uint16_t kAllChannels = 0xFFFF;

// Result codes of the image operations.
constexpr int32_t kImageOk = 0;
constexpr int32_t kImageNoList = static_cast<int32_t>(0x80000007);      // no item list
constexpr int32_t kImageNotFound = static_cast<int32_t>(0x80000009);    // "F_"/"D_" header missing
constexpr int32_t kImageUnknownId = static_cast<int32_t>(0x8000000A);   // old directory names an id above 143
constexpr int32_t kImageMalformed = static_cast<int32_t>(0x8000000B);   // bad marker, width or length

// How one item is laid out: value width in bytes, signedness byte (0 signed,
// 1 unsigned, 2 bit field), element count, and whether it is an array.
struct ItemFormat {
    uint8_t width = 0;
    uint8_t kind = 0;
    uint16_t elements = 1;
    bool isArray = false;
};

// From the item table; false for an id above 143.
bool itemFormat(uint16_t uid, ItemFormat& format);

// Reads one value of the memory; false when it cannot be read.
using ValueReader = std::function<bool(uint16_t uid, uint16_t channel, uint16_t element, uint32_t& value)>;
// Stores one value read from an image (sign- or zero-extended by its kind).
using ValueStore = std::function<void(uint16_t uid, uint16_t channel, uint16_t element, uint32_t value)>;

// Bytes of the image of `list`: headers, directory and every value that
// can be read. `channel` 0xFFFF means every channel of each repeat marker,
// any other channel only that one.
int32_t imageSize(const T_FILE_ITEM* list, uint32_t version, uint16_t channel, const ValueReader& read,
                  uint32_t& size);

// Writes the image into buffer[0..capacity), which the caller has zeroed;
// kImageMalformed when it does not fit.
int32_t writeImage(uint8_t* buffer, size_t capacity, const char* dataName, uint32_t userWord, uint32_t version,
                   const T_FILE_ITEM* list, uint16_t channel, const ValueReader& read);

// Where the directory and the data of an image lie.
struct ImageLayout {
    const uint8_t* directory = nullptr;
    size_t directoryLength = 0;
    uint32_t version = 0;
    const uint8_t* data = nullptr;
    size_t dataLength = 0;  // what the data header promises, cut to what the buffer holds
    bool dataCut = false;   // the data header promised more than the buffer holds
    bool dataBigEndian = false;
};

// Finds the "F_" and "D_" headers of `dataName` in a container of images.
// Never reads outside image[0..size).
int32_t locateImage(const uint8_t* image, size_t size, const char* dataName, ImageLayout& layout);

// Walks the directory and hands every value of a known item to `store`.
// Values stored before a refusal stay stored; the result is the refusal.
int32_t readImage(const ImageLayout& layout, uint16_t channel, const ValueStore& store);

}  // namespace smd
