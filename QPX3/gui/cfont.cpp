/*
 * Describes fonts by name, size and style, and turns a description into a Cairo font face on
 * demand. The face is built on the first request and cached; changing the description drops it, so
 * the next request builds a new one. Eight shared fonts are defined here and reached through
 * constant pointers, and cleanup releases their cached faces.
 */
#include "gui/cfont.h"

#include "gui/ctextcopy.h"

#include <cairo.h>

#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace QPXGUI {

namespace {

// Built in this order when the module loads.
CFontDesc gSystemFont("Lucida Grande", 12);
CFontDesc gNormalFontVeryBig("Helvetica", 18);
CFontDesc gNormalFontBig("Helvetica", 14);
CFontDesc gNormalFont("Helvetica", 12);
CFontDesc gNormalFontSmall("Helvetica", 11);
CFontDesc gNormalFontSmaller("Helvetica", 10);
CFontDesc gNormalFontVerySmall("Helvetica", 9);
CFontDesc gSymbolFont("Helvetica", 12);

} // namespace

// These pointers are plain addresses, valid before the objects behind them are constructed.
// Initializers of static objects in other source files must therefore not use the fonts through
// them.
CFontDesc* const kSystemFont = &gSystemFont;
CFontDesc* const kNormalFontVeryBig = &gNormalFontVeryBig;
CFontDesc* const kNormalFontBig = &gNormalFontBig;
CFontDesc* const kNormalFont = &gNormalFont;
CFontDesc* const kNormalFontSmall = &gNormalFontSmall;
CFontDesc* const kNormalFontSmaller = &gNormalFontSmaller;
CFontDesc* const kNormalFontVerySmall = &gNormalFontVerySmall;
CFontDesc* const kSymbolFont = &gSymbolFont;

CFontDesc::CFontDesc(const char* n, int64_t sz, int64_t st) : name(copyText(n)), size(sz), style(st) {}

// The cached face is not taken over; the copy builds its own when asked.
CFontDesc::CFontDesc(const CFontDesc& other)
    : CBaseObject(), name(copyText(other.name)), size(other.size), style(other.style)
{
}

CFontDesc& CFontDesc::operator=(const CFontDesc& other)
{
    // On self-assignment the name would be freed before it is copied, hence the check.
    if (this != &other) {
        freePlatformFont();
        std::free(name);
        name = copyText(other.name);
        size = other.size;
        style = other.style;
    }
    return *this;
}

CFontDesc::~CFontDesc()
{
    freePlatformFont();
    std::free(name);
}

// An unchanged name returns early and keeps the cached face. This also covers passing the font's
// own name back in, which would otherwise be freed before the copy.
void CFontDesc::setName(const char* n)
{
    if (name && n && std::strcmp(name, n) == 0)
        return;
    if (!name && !n)
        return;
    std::free(name);
    name = copyText(n);
    freePlatformFont();
}

// The face itself is made from name and style only; the size does not enter into it.
void CFontDesc::setSize(int64_t s)
{
    size = s;
    freePlatformFont();
}

void CFontDesc::setStyle(int64_t s)
{
    style = s;
    freePlatformFont();
}

// Returns the cached face, or builds it from name and style. The font keeps ownership: a caller
// that needs the face beyond the next change, or beyond cleanup, must take its own Cairo
// reference. Null means there is no name or Cairo reported an error.
cairo_font_face_t* CFontDesc::getPlatformFont()
{
    if (platformFont)
        return platformFont;
    if (!name)
        return nullptr;
    // Bold and italic are asked of fontconfig; underline is drawn with the text.
    const cairo_font_slant_t slant = (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL;
    // Slant and weight are tested separately, so a style with both bits set gives a bold italic
    // face.
    const cairo_font_weight_t weight = (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
    cairo_font_face_t* face = cairo_toy_font_face_create(name, slant, weight);
    // Cairo reports failure through the status of the returned object, not through a null pointer.
    // A failed face is not cached, so the next call tries again.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    platformFont = face;
    return platformFont;
}

// Clearing the pointer makes repeated calls harmless and lets getPlatformFont build a new face.
void CFontDesc::freePlatformFont()
{
    if (platformFont) {
        cairo_font_face_destroy(platformFont);
        platformFont = nullptr;
    }
}

// Two unnamed fonts count as having equal names; whether a face is cached plays no part.
bool CFontDesc::operator==(const CFontDesc& other) const
{
    const bool namesEqual = (!name && !other.name) || (name && other.name && std::strcmp(name, other.name) == 0);
    return namesEqual && size == other.size && style == other.style;
}

// Only the faces go; the descriptions stay intact, so a shared font used afterwards builds its
// face again and needs another cleanup.
void CFontDesc::cleanup()
{
    for (CFontDesc* f : {kSystemFont, kNormalFontVeryBig, kNormalFontBig, kNormalFont, kNormalFontSmall,
                         kNormalFontSmaller, kNormalFontVerySmall, kSymbolFont})
        f->freePlatformFont();
}

} // namespace QPXGUI
