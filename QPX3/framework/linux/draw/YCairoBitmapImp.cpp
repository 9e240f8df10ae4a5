#include "framework/linux/draw/YCairoBitmapImp.h"

#include "PngFile.h"

#include <cstring>

namespace {

bool IsPlainName(const char* name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// The decoded PNG drawn once into a zero-filled ARGB32 image, so that every
// later copy works on premultiplied ARGB whatever the file's format. Only a
// regular file is read (a FIFO in a bundle would block the editor's opening).
cairo_surface_t* LoadPng(const std::string& path)
{
    cairo_surface_t* png = imagefile::readPng(path);
    if (!png)
        return nullptr;
    const int w = cairo_image_surface_get_width(png);
    const int h = cairo_image_surface_get_height(png);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        cairo_surface_destroy(png);
        return nullptr;
    }
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    cairo_surface_flush(image);
    return image;
}

} // namespace

YCairoBitmapImp::YCairoBitmapImp(const char* resourceFolder, const char* name) : mName(name ? name : "")
{
    mName = mName.substr(0, 255);
    if (!resourceFolder || !IsPlainName(mName.c_str()))
        return;
    mImage = LoadPng(std::string(resourceFolder) + "/" + mName);
}

YCairoBitmapImp::YCairoBitmapImp(const char* name, cairo_surface_t* image) : mName(name ? name : "")
{
    mName = mName.substr(0, 255);
    if (image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE)
        mImage = cairo_surface_reference(image);
}

YCairoBitmapImp::~YCairoBitmapImp()
{
    if (mImage)
        cairo_surface_destroy(mImage);
}

long YCairoBitmapImp::GetWidth() { return mImage ? cairo_image_surface_get_width(mImage) : 0; }

long YCairoBitmapImp::GetHeight() { return mImage ? cairo_image_surface_get_height(mImage) : 0; }
