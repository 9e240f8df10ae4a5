// A back-end canvas that records what reaches it, one line per call.
#pragma once

#include "framework/gui/YCanvas.h"

#include <string>
#include <vector>

// Tests compare the logged lines as whole strings, so any change to the wording, spacing or number
// order here breaks their expectations.
class RecordingCanvasImp : public YCanvasImp {
public:
    // Without a log passed in, the canvas writes to its own; with one, it appends to the caller's,
    // which must then outlive it.
    explicit RecordingCanvasImp(std::vector<std::string>* log = nullptr) : mLog(log ? log : &mOwnLog) {}

    // Returned by reference, so a caller can also empty it between two drawings.
    std::vector<std::string>& Log() { return *mLog; }
    YRect lastOffscreenRect = {0, 0, 0, 0};

    YCanvasImp* CreateOffscreenCanvasImp(const YRect& r) override
    {
        lastOffscreenRect = r;
        Add("offscreen", r);
        // The child writes into the parent's log, so calls on both canvases stay in one sequence.
        // No pointer to the child is kept here.
        return new RecordingCanvasImp(mLog);
    }
    // Begin and end leave no line, so expectations list just the calls between them.
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void SetClipRect(const YRect& r) override { Add("clip", r); }
    void SetClipEllipse(const YRect& r) override { Add("clipEllipse", r); }
    void ResetClip() override { mLog->push_back("resetClip"); }
    void Clear(const YRect& r) override { Add("clear", r); }
    void SetColor(const YColor& c, uint8_t a) override
    {
        // The alpha byte goes through to_string and is therefore logged as a number, not as a
        // character.
        mLog->push_back("color " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                        std::to_string(c.blue) + " a" + std::to_string(a));
    }
    void SetPenWidth(long w) override { mLog->push_back("pen " + std::to_string(w)); }
    void SetPenStyle(long s) override { mLog->push_back("style " + std::to_string(s)); }
    void MoveTo(const YPoint& p) override { Add("moveTo", p); }
    void LineTo(const YPoint& p) override { Add("lineTo", p); }
    void FrameRect(const YRect& r) override { Add("frame", r); }
    void FillRect(const YRect& r) override { Add("fill", r); }
    void FramePoly(const YPoint* p, long n) override { Poly("framePoly", p, n); }
    void FillPoly(const YPoint* p, long n) override { Poly("fillPoly", p, n); }
    void SetFont(long i, long s) override
    {
        mLog->push_back("font " + std::to_string(i) + " " + std::to_string(s));
    }
    void SetFont(const char* n, long size, long s) override
    {
        // The name is appended to a std::string, so it must not be null. The extra field tells
        // this form from the numbered font above.
        mLog->push_back(std::string("font ") + n + " " + std::to_string(size) + " " + std::to_string(s));
    }
    // Fixed metrics make layouts independent of installed fonts; every text measures 0 wide.
    long GetFontHeight() override { return 12; }
    long GetTextWidth(const char*) override { return 0; }
    void DrawText(const char* t, const YRect& r, long f) override
    {
        Add(std::string("text ") + t + " f" + std::to_string(f), r);
    }
    // The source canvas is not recorded, so a log cannot tell which canvas was copied. The same
    // holds for the colour key and the alpha value in the variants below.
    void DrawCanvasCopy(YCanvasImp*, const YRect& r, const YPoint& o) override { Copy("canvasCopy", r, o); }
    void DrawCanvasTransparent(YCanvasImp*, const YRect& r, const YPoint& o, const YColor&) override
    {
        Copy("canvasKey", r, o);
    }
    void DrawCanvasAlphablend(YCanvasImp*, const YRect& r, const YPoint& o, uint8_t) override
    {
        Copy("canvasAlpha", r, o);
    }
    void DrawCanvasStretchCopy(YCanvasImp*, const YRect& r, const YRect& s) override
    {
        // A stretch takes two lines, destination first; the source line begins with a space, so a
        // prefix filter on the call's name misses it.
        Add("canvasStretch", r);
        Add(" from", s);
    }
    void DrawBitmapCopy(YBitmapImp*, const YRect& r, const YPoint& o) override { Copy("bitmapCopy", r, o); }
    void DrawBitmapTransparent(YBitmapImp*, const YRect& r, const YPoint& o, const YColor&) override
    {
        Copy("bitmapKey", r, o);
    }
    void DrawBitmapAlphablend(YBitmapImp*, const YRect& r, const YPoint& o, uint8_t) override
    {
        Copy("bitmapAlpha", r, o);
    }
    void DrawBitmapStretchCopy(YBitmapImp*, const YRect& r, const YRect& s) override
    {
        Add("bitmapStretch", r);
        Add(" from", s);
    }

    // Static and public so that tests can print a rectangle in the log's own format, as left, top,
    // right, bottom.
    static std::string R(const YRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    static std::string P(const YPoint& p) { return std::to_string(p.h) + "," + std::to_string(p.v); }

private:
    void Add(const std::string& what, const YRect& r) { mLog->push_back(what + " " + R(r)); }
    void Add(const std::string& what, const YPoint& p) { mLog->push_back(what + " " + P(p)); }
    void Copy(const std::string& what, const YRect& r, const YPoint& o)
    {
        // For example "bitmapCopy 5,5,25,25 @3,4", with the destination first and the source
        // offset after the @.
        mLog->push_back(what + " " + R(r) + " @" + P(o));
    }
    void Poly(const std::string& what, const YPoint* p, long n)
    {
        // With no points the line is just the call's name.
        std::string s = what;
        for (long i = 0; i < n; ++i)
            s += " " + P(p[i]);
        mLog->push_back(s);
    }

    std::vector<std::string> mOwnLog;
    // Points at mOwnLog or at a log passed in; all recording goes through this pointer.
    std::vector<std::string>* mLog;
};

// Has a name and a size but no pixels, which is enough for code that computes frames from the
// dimensions.
class FakeBitmapImp : public YBitmapImp {
public:
    // The name is copied, so the caller's string may go away; GetResourceName stays valid as long
    // as this object lives.
    explicit FakeBitmapImp(const char* name, long w = 10, long h = 10) : mName(name), mW(w), mH(h) {}
    const char* GetResourceName() override { return mName.c_str(); }
    long GetWidth() override { return mW; }
    long GetHeight() override { return mH; }

private:
    std::string mName;
    long mW, mH;
};
