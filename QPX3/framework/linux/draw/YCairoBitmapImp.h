// A PNG loaded by name from a module's resource folder, kept as an ARGB32
// premultiplied image. A missing or undecodable file gives a 0 x 0 bitmap
// that draws nothing.
#pragma once

#include "framework/gui/YCanvas.h"

#include <cairo.h>

#include <string>

class YCairoBitmapImp : public YBitmapImp {
public:
    // The name is a plain file name inside the folder; a name with a path
    // separator or ".." is refused (empty bitmap).
    YCairoBitmapImp(const char* resourceFolder, const char* name);
    // Takes a reference to an image the caller made (generated artwork).
    YCairoBitmapImp(const char* name, cairo_surface_t* image);
    YCairoBitmapImp(const YCairoBitmapImp&) = delete;
    YCairoBitmapImp& operator=(const YCairoBitmapImp&) = delete;
    ~YCairoBitmapImp() override;

    const char* GetResourceName() override { return mName.c_str(); }
    long GetWidth() override;
    long GetHeight() override;
    cairo_surface_t* GetImage() const { return mImage; }

private:
    std::string mName;
    cairo_surface_t* mImage = nullptr;  // null when nothing was loaded
};
