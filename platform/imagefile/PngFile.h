// PNG images from files and from bytes in memory, as Cairo image surfaces.
// A file is read whole first, by the regular-file reader: a FIFO, a device
// or a folder in its place is refused without waiting on it, and so is a
// file larger than kMaxImageFileBytes. A file is written whole through the
// safe writer, or not at all.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>

namespace imagefile {

// The largest image file read.
constexpr size_t kMaxImageFileBytes = size_t(64) << 20;

// [any thread] The file's bytes; false with the reader's reason in why.
bool readImageFile(const std::string& path, std::string& bytes, std::string& why);

// [any thread] The PNG in bytes, decoded; nullptr when they are no PNG.
// The caller destroys the surface.
cairo_surface_t* decodePng(const std::string& bytes);

// [any thread] readImageFile, then decodePng; nullptr with the reason in
// why (when given).
cairo_surface_t* readPng(const std::string& path, std::string* why = nullptr);

// [any thread] The surface encoded as PNG and written to path; false with
// the message ("cannot write PATH: why") in why, the file at path then as
// it was.
bool writePng(cairo_surface_t* surface, const std::string& path, std::string& why);

}  // namespace imagefile
