// Bitmaps: images loaded by name from the module bundle's resources (PNG
// through Cairo) or pixel memory made in memory, drawn through a drawing
// context. The platform image is a Cairo image surface.
#pragma once

#include "gui/cbaseobject.h"
#include "gui/cgeometry.h"

#include "CFPlugIn.h"

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace QPXGUI {

class CDrawContext;
class CFrame;

struct CResourceDescription {
    enum { kIntegerType = 0, kStringType = 1, kUnknownType = 2 };
    CResourceDescription() : type(kUnknownType) { u.name = nullptr; }
    CResourceDescription(int32_t id) : type(kIntegerType) { u.id = id; }
    CResourceDescription(const char* name) : type(kStringType) { u.name = name; }
    int32_t type;
    union {
        int32_t id;
        const char* name;
    } u;
};

// [main thread] all methods.
class CBitmap : public CBaseObject {
public:
    explicit CBitmap(const CResourceDescription& desc);
    // In memory: width x height pixels of alpha, red, green, blue bytes (not
    // premultiplied), top row first. The frame is not used.
    CBitmap(CFrame* frame, CCoord width, CCoord height);
    CBitmap();
    // From an existing image (one more reference on it).
    explicit CBitmap(cairo_surface_t* image);
    ~CBitmap() override;

    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    virtual void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    virtual void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                                uint8_t alpha = 128);
    // The image with one reference for the caller; with `transparent` the
    // colour key applied to the pixel memory.
    virtual cairo_surface_t* createCGImage(bool transparent = false);
    virtual void setBitsDirty();
    virtual void dispose();
    virtual bool loadFromResource(const CResourceDescription& desc);
    // A file path (the stand-in's file URL).
    virtual bool loadFromPath(const char* path);

    uint8_t* getHandle() const { return pixels; }
    bool isLoaded() const { return image || pixels; }
    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }
    bool getNoAlpha() const { return noAlpha; }
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    const CResourceDescription& getResourceDescription() const { return resourceDesc; }

protected:
    CResourceDescription resourceDesc;
    CCoord width = 0;
    CCoord height = 0;
    CColor transparentColor;
    bool noAlpha = true;
    uint8_t* pixels = nullptr;
    cairo_surface_t* image = nullptr;

private:
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
};

// A bitmap over an existing image.
// [main thread] all methods.
class CBitmapForOC : public CBitmap {
public:
    explicit CBitmapForOC(cairo_surface_t* image) : CBitmap(image) {}
};

// The module's bundle (null while no editor holds it).
extern CFBundleRef gBundleRef;
extern int32_t openCount;
CFBundleRef getBundleRef();

} // namespace QPXGUI
