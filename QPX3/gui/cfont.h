// Font descriptions: name, size in points and style bits, with the platform
// font (a fontconfig face through Cairo) made on first use and kept as a cache.
#pragma once

#include "gui/cbaseobject.h"

#include <cstdint>

typedef struct _cairo_font_face cairo_font_face_t;

namespace QPXGUI {

enum CTxtFace : int64_t { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2, kUnderlineFace = 4 };

// [main thread] all methods.
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const char* name = nullptr, int64_t size = 0, int64_t style = 0);
    CFontDesc(const CFontDesc& other);
    CFontDesc& operator=(const CFontDesc& other);
    ~CFontDesc() override;

    void setName(const char* name);
    const char* getName() const { return name; }
    void setSize(int64_t size);
    int64_t getSize() const { return size; }
    void setStyle(int64_t style);
    int64_t getStyle() const { return style; }

    // The cached face, made on first use; none when the name is missing.
    cairo_font_face_t* getPlatformFont();
    void freePlatformFont();

    bool operator==(const CFontDesc& other) const;
    bool operator!=(const CFontDesc& other) const { return !(*this == other); }

    // Drops the cached faces of the global descriptions.
    static void cleanup();

private:
    char* name = nullptr;
    int64_t size = 0;
    int64_t style = 0;
    cairo_font_face_t* platformFont = nullptr;
};

extern CFontDesc* const kSystemFont;
extern CFontDesc* const kNormalFontVeryBig;
extern CFontDesc* const kNormalFontBig;
extern CFontDesc* const kNormalFont;
extern CFontDesc* const kNormalFontSmall;
extern CFontDesc* const kNormalFontSmaller;
extern CFontDesc* const kNormalFontVerySmall;
extern CFontDesc* const kSymbolFont;

} // namespace QPXGUI
