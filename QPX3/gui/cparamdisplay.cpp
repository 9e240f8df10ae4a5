/*
 * Draws controls as text over a background and lets one kind be edited in place. The display,
 * label and edit classes each work out a string in draw and hand it to the shared drawText, which
 * paints background, edges and clipped text and clears the dirty mark. Changing the text, font or
 * colours marks the control dirty. CTextEdit swaps its drawing for a native text field in
 * takeFocus; looseFocus reads the field back, removes it, reports a changed text to the listener
 * and sends the loss of focus up the parent views.
 */
#include "gui/cparamdisplay.h"

#include "gui/cbitmap.h"
#include "gui/cfont.h"
#include "gui/cframe.h"
#include "gui/cocoa/cocoaglue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QPXGUI {

void copyTextCut(char* out, const char* text, size_t maxBytes)
{
    // out must hold maxBytes + 1 bytes, the last for the terminator. Null text gives an empty
    // string.
    size_t n = text ? std::strlen(text) : 0;
    if (n > maxBytes) {
        // text[n] is the first byte left out; if it is a continuation byte, the cut lies inside a
        // character. With maxBytes 4 and "abcé", five bytes long, n = 4 points at the second byte
        // of é, steps back to 3 and leaves "abc".
        n = maxBytes;
        // Back off continuation bytes of a cut character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    // Skipped for n = 0 because text may be null then, and memcpy must not be given null even for
    // zero bytes.
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

// CParamDisplay

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, long s)
    : CControl(size, nullptr, 0, background), style(s), fontID(kNormalFont), fontColor(kWhiteCColor),
      backColor(kBlackCColor), frameColor(kBlackCColor), shadowColor(kRedCColor)
{
    fontID->remember();
    // A display that paints nothing has no first draw to wait for, so it starts with its dirty
    // mark down and no pending value change.
    if (style & kNoDrawStyle) {
        dirty = false;
        oldValue = value;
    }
}

CParamDisplay::CParamDisplay(const CParamDisplay& o)
    : CControl(o), stringConvert(o.stringConvert), stringConvert2(o.stringConvert2),
      string2FloatConvert(o.string2FloatConvert), userData(o.userData), horiTxtAlign(o.horiTxtAlign),
      style(o.style), fontID(o.fontID), fontColor(o.fontColor), backColor(o.backColor), frameColor(o.frameColor),
      shadowColor(o.shadowColor), bTextTransparencyEnabled(o.bTextTransparencyEnabled), bAntialias(o.bAntialias)
{
    // The pointer came across in the member copy, so this object needs its own reference to match
    // the forget in its destructor.
    fontID->remember();
}

CParamDisplay::~CParamDisplay()
{
    if (fontID)
        fontID->forget();
}

bool CParamDisplay::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CParamDisplay") == 0) || CControl::isTypeOf(name);
}

void CParamDisplay::setFont(CFontDesc* font)
{
    // Refusing null keeps fontID usable by drawText and the copy constructor.
    if (!font)
        return;
    setDirty(true);
    // Taken before the old font is let go, so that setting the current font again cannot drop its
    // last reference.
    font->remember();
    if (fontID)
        fontID->forget();
    fontID = font;
}

void CParamDisplay::setFontColor(CColor color)
{
    // A redraw is asked for only on a real change; the other colour setters and setHoriAlign
    // follow the same pattern.
    if (color != fontColor)
        setDirty(true);
    fontColor = color;
}

void CParamDisplay::setBackColor(CColor color)
{
    if (color != backColor)
        setDirty(true);
    backColor = color;
}

void CParamDisplay::setFrameColor(CColor color)
{
    if (color != frameColor)
        setDirty(true);
    frameColor = color;
}

void CParamDisplay::setShadowColor(CColor color)
{
    if (color != shadowColor)
        setDirty(true);
    shadowColor = color;
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    if (align != horiTxtAlign)
        setDirty(true);
    horiTxtAlign = align;
}

void CParamDisplay::setStringConvert(void (*convert)(float, char*))
{
    stringConvert = convert;
}

void CParamDisplay::setStringConvert(void (*convert)(float, char*, void*), void* data)
{
    // userData is one slot for the whole object. CTextEdit::setTextEditConvert writes it too, so
    // the last call decides what both converters are given.
    stringConvert2 = convert;
    userData = data;
}

void CParamDisplay::setString2FloatConvert(void (*convert)(char*, float&))
{
    string2FloatConvert = convert;
}

void CParamDisplay::setStyle(long val)
{
    if (style != val) {
        style = val;
        setDirty(true);
    }
}

void CParamDisplay::draw(CDrawContext* context)
{
    // Converters are told no buffer size, so they must write at most 255 bytes and the terminator.
    // The form with user data wins over the plain one; with neither set, 0.456 shows as "0.46".
    char string[256];
    string[0] = 0;
    if (stringConvert2)
        stringConvert2(value, string, userData);
    else if (stringConvert)
        stringConvert(value, string);
    else
        std::snprintf(string, sizeof(string), "%2.2f", double(value));
    string[255] = 0;
    drawText(context, string, nullptr);
}

void CParamDisplay::drawText(CDrawContext* context, const char* string, CBitmap* newBack)
{
    // Cleared even when kNoDrawStyle stops the painting, otherwise such a control would stay
    // dirty.
    setDirty(false);
    if (style & kNoDrawStyle)
        return;
    CBitmap* back = newBack ? newBack : pBackground;
    // A bitmap takes the place of the flat fill and its frame. A transparent control without a
    // bitmap paints neither, so what lies behind it stays visible.
    if (back) {
        if (bTransparencyEnabled)
            back->drawTransparent(context, size, backOffset);
        else
            back->draw(context, size, backOffset);
    } else if (!bTransparencyEnabled) {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
        if (!(style & (kNoFrame | k3DIn | k3DOut))) {
            context->setLineWidth(1);
            context->setFrameColor(frameColor);
            context->drawRect(size, kDrawStroked);
        }
    }
    if (style & (k3DIn | k3DOut)) {
        // The edges are drawn over a bitmap as well. One colour runs along left and top, the other
        // along right and bottom; k3DIn and k3DOut swap them, and k3DIn wins if both are set. A
        // size of 0, 0, 100, 20 gives lines between 0, 1 and 99, 20.
        CRect r = size;
        r.top += 1;
        r.right -= 1;
        context->setLineWidth(1);
        context->setFrameColor((style & k3DIn) ? backColor : frameColor);
        context->moveTo(CPoint(r.left, r.bottom));
        context->lineTo(CPoint(r.left, r.top));
        context->lineTo(CPoint(r.right, r.top));
        context->setFrameColor((style & k3DIn) ? frameColor : backColor);
        context->moveTo(CPoint(r.right, r.top));
        context->lineTo(CPoint(r.right, r.bottom));
        context->lineTo(CPoint(r.left, r.bottom));
    }
    // Leaving here for empty text comes before the clip is touched, so there is nothing to
    // restore.
    if ((style & kNoTextStyle) || !string || !string[0])
        return;
    CRect saved;
    context->getClipRect(saved);
    // The text area is bounded by the clip already in force, so a partial redraw does not spill
    // out of it.
    CRect clip = size;
    clip.bound(saved);
    context->setClipRect(clip);
    context->setFont(fontID);
    // Painted one unit right and down, and first, so that the main text covers it.
    if (style & kShadowText) {
        CRect shadow = size;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawStringUTF8(string, shadow, horiTxtAlign, bAntialias);
    }
    context->setFontColor(fontColor);
    context->drawStringUTF8(string, size, horiTxtAlign, bAntialias);
    context->setClipRect(saved);
}

// CTextLabel

CTextLabel::CTextLabel(const CRect& size, const char* txt, CBitmap* background, long style)
    : CParamDisplay(size, background, style)
{
    setText(txt);
}

CTextLabel::CTextLabel(const CTextLabel& o) : CParamDisplay(o)
{
    // Makes a separate allocation, because each label frees its own text.
    setText(o.text);
}

CTextLabel::~CTextLabel()
{
    std::free(text);
}

bool CTextLabel::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CTextLabel") == 0) || CParamDisplay::isTypeOf(name);
}

void CTextLabel::setText(const char* txt)
{
    // Equal text, or null for null, asks for no redraw. The early return also covers this label's
    // own getText() pointer, which would otherwise be freed before it was copied.
    if ((!text && !txt) || (text && txt && std::strcmp(text, txt) == 0))
        return;
    std::free(text);
    text = nullptr;
    if (txt) {
        const size_t n = std::strlen(txt) + 1;
        text = static_cast<char*>(std::malloc(n));
        // A failed allocation leaves text null, and drawText then paints only the background.
        if (text)
            std::memcpy(text, txt, n);
    }
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text, nullptr);
    setDirty(false);
}

// CTextEdit

CTextEdit::CTextEdit(const CRect& size, CControlListener* l, long t, const char* txt, CBitmap* background,
                     long style)
    : CParamDisplay(size, background, style)
{
    listener = l;
    tag = t;
    // Filled directly because setText first compares with text, which has no defined content yet.
    copyTextCut(text, txt ? txt : "", kMaxText);
    bWantsFocus = true;
}

CTextEdit::CTextEdit(const CTextEdit& o)
    : CParamDisplay(o), editConvert(o.editConvert), editConvert2(o.editConvert2)
{
    // Made a valid empty string first, since setText compares against it.
    text[0] = 0;
    setText(o.text);
    bWantsFocus = true;
}

CTextEdit::~CTextEdit()
{
    // With the listener gone, looseFocus can take down an open field without calling valueChanged
    // for a control that is being destroyed.
    listener = nullptr;
    if (platformControl)
        looseFocus();
}

bool CTextEdit::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CTextEdit") == 0) || CParamDisplay::isTypeOf(name);
}

void CTextEdit::setText(const char* txt)
{
    if (!txt) {
        if (text[0]) {
            text[0] = 0;
            setDirty(true);
        }
        return;
    }
    if (std::strcmp(txt, text) == 0)
        return;
    copyTextCut(text, txt, kMaxText);
    setDirty(true);
}

void CTextEdit::getText(char* txt) const
{
    // The caller's buffer needs kMaxText + 1 bytes, 256 in all, as no size is passed.
    if (txt)
        std::strcpy(txt, text);
}

void CTextEdit::setTextEditConvert(void (*convert)(char*, char*))
{
    editConvert = convert;
}

void CTextEdit::setTextEditConvert(void (*convert)(char*, char*, void*), void* data)
{
    editConvert2 = convert;
    userData = data;
}

void CTextEdit::draw(CDrawContext* context)
{
    // The native field shows the text while it is open, so nothing is painted beneath it.
    if (platformControl) {
        setDirty(false);
        return;
    }
    char string[256];
    string[0] = 0;
    const char* shown = text;
    // The edit converters fill a separate buffer that is only shown. The value converters write
    // their result into text instead, so getText then answers the formatted value.
    if (editConvert2) {
        editConvert2(text, string, userData);
        shown = string;
    } else if (editConvert) {
        editConvert(text, string);
        shown = string;
    } else if (stringConvert2 || stringConvert) {
        if (stringConvert2)
            stringConvert2(value, string, userData);
        else
            stringConvert(value, string);
        string[255] = 0;
        copyTextCut(text, string, kMaxText);
        shown = text;
    }
    string[255] = 0;
    drawText(context, shown, nullptr);
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // A click in a control that already has the focus must not begin a second edit.
    if (pParentFrame && pParentFrame->getFocusView() == this)
        return kMouseEventNotHandled;
    if ((style & kDoubleClickStyle) && !(buttons & kMouseDoubleClick))
        return kMouseEventNotHandled;
    beginEdit();
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    if (platformControl)
        return;
    bWasReturnPressed = false;
    if (pParentFrame && pParentFrame->getPlatformView()) {
        platformControl = addNSTextField(pParentFrame, this);
        if (platformControl)
            openNSTextField(platformControl);
    }
}

void CTextEdit::looseFocus()
{
    if (pParentFrame && pParentFrame->getFocusView() == this)
        pParentFrame->setFocusView(nullptr);
    if (!platformControl)
        return;
    // Clearing the member first makes a nested call stop at the test above, so endEdit and the
    // removal run once per field.
    void* field = platformControl;
    platformControl = nullptr;
    endEdit();
    char oldText[kMaxText + 1];
    std::strcpy(oldText, text);
    if (pParentFrame && pParentFrame->getPlatformView()) {
        char buffer[kMaxText + 1];
        // The field's text is cut to 254 bytes; when it cannot be read, the old text stays.
        if (getNSTextFieldText(field, buffer, sizeof(buffer)))
            copyTextCut(text, buffer, kMaxText - 1);
    }
    removeNSTextField(field);
    // Compared after the cut, so the listener hears only of a difference in the stored text.
    if (std::strcmp(oldText, text) != 0) {
        setDirty(true);
        if (listener)
            listener->valueChanged(this);
    }
    // The notice climbs from the nearest parent until a view answers 1; a control with no parent
    // view starts at the frame.
    CView* receiver = pParentView ? pParentView : pParentFrame;
    while (receiver) {
        if (receiver->notify(this, kMsgLooseFocus) == 1)
            break;
        receiver = receiver->getParentView();
    }
}

void CTextEdit::setViewSize(const CRect& rect, bool invalid)
{
    // The new rectangle goes to the base class first, so that the field is moved with the control
    // already resized.
    CParamDisplay::setViewSize(rect, invalid);
    if (platformControl && pParentFrame && pParentFrame->getPlatformView())
        moveNSTextField(platformControl, this);
}

void CTextEdit::parentSizeChanged()
{
    if (platformControl && pParentFrame && pParentFrame->getPlatformView())
        moveNSTextField(platformControl, this);
}

} // namespace QPXGUI
