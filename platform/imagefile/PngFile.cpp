/*
 * Moves PNG images between files, memory and Cairo surfaces by way of Cairo's stream callbacks, so
 * Cairo itself opens no file. Reading loads the bytes under the size limit and decodes them
 * through a cursor; writing encodes into a string and then passes the finished bytes to the atomic
 * writer.
 */
#include "PngFile.h"

#include "SafeFile.h"

#include <cstring>

namespace imagefile {

namespace {

struct Source {
    const std::string* bytes;
    size_t at;
};

cairo_status_t readFrom(void* closure, unsigned char* data, unsigned int length)
{
    auto* s = static_cast<Source*>(closure);
    // The cursor never passes the end, so the subtraction cannot wrap. With 8 of 10 bytes
    // consumed, a request for 4 finds 2 left and fails without a partial copy.
    if (s->bytes->size() - s->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, s->bytes->data() + s->at, length);
    s->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool readImageFile(const std::string& path, std::string& bytes, std::string& why)
{
    return safefile::readRegularFile(path, kMaxImageFileBytes, bytes, why);
}

cairo_surface_t* decodePng(const std::string& bytes)
{
    Source source{&bytes, 0};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readFrom, &source);
    // Cairo reports failure through an error surface, not a null pointer, so the status decides.
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    return png;
}

cairo_surface_t* readPng(const std::string& path, std::string* why)
{
    std::string bytes, reason;
    if (!readImageFile(path, bytes, reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    cairo_surface_t* png = decodePng(bytes);
    if (!png && why)
        *why = "not a PNG image";
    return png;
}

bool writePng(cairo_surface_t* surface, const std::string& path, std::string& why)
{
    std::string bytes;
    // A null surface shares the error path of a failed encode.
    const cairo_status_t status =
        surface ? cairo_surface_write_to_png_stream(surface, appendTo, &bytes) : CAIRO_STATUS_NULL_POINTER;
    if (status != CAIRO_STATUS_SUCCESS) {
        why = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return safefile::writeFileAtomically(path, bytes, why);
}

}  // namespace imagefile
