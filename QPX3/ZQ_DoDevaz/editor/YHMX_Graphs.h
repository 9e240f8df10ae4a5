// The compressor's static curve and the equaliser's response with a
// draggable marker per band, both drawn from the processing core.
#pragma once

#include "framework/gui/YCanvas.h"
#include "framework/gui/YControl.h"

#include <vector>

class Channel_Strip;

// [main thread] all methods; the core is read, never written.
class YHMX_CompGraph : public YControl {
public:
    YHMX_CompGraph(YGuiEditor* editor, const YRect& rect, const YRect& graph, long tag, YBitmap* back,
                   YBitmap* disabledBack, const YColor& line, const YColor& disabledLine, long lineWidth);
    void SetPluginCore(Channel_Strip* core) { mCore = core; }
    // Both axes -60 dB..0 dB, relative to the graph rectangle.
    long XdBtoPointX(double dB) const;
    double PointXtoXdB(long i) const;
    long YdBtoPointY(double dB) const;
    double PointYtoYdB(long j) const;
    // The polyline drawn, in editor coordinates.
    std::vector<YPoint> GraphPoints() const;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    void SetValueByTag(long tag, float value) override;

private:
    // The background from the bitmap's origin (none: left as it is), then the curve.
    void DrawGraph(YCanvas* canvas, YBitmap* back, const YColor& colour);

    YRect mGraph;
    YBitmap* mBack;
    YBitmap* mDisabledBack;
    YColor mLine;
    YColor mDisabledLine;
    long mLineWidth;
    Channel_Strip* mCore = nullptr;  // not owned
};

// [main thread] all methods; the core is read, never written.
class YHMX_EqGraph : public YControl {
public:
    enum { kDragGain = 1, kDragQ = 2, kDragFreq = 4, kDragGainFreq = 5 };

    YHMX_EqGraph(YGuiEditor* editor, const YRect& rect, const YRect& graph, long tag, YBitmap* back,
                 YBitmap* disabledBack, const YRect& pointSize, long disabledFrame, YBitmap* low, YBitmap* mid,
                 YBitmap* high);
    ~YHMX_EqGraph() override;

    void SetGraphSize(const YRect& rect);
    void SetLineInfo(long band, long width, const YColor& normal, const YColor& highlighted,
                     const YColor& disabled, unsigned char alpha);
    void SetPluginCore(Channel_Strip* core) { mCore = core; }
    void ClearCaptureFlag();
    bool IsCaptured() const { return mCaptured; }
    bool IsMouseOverBand(long band) const { return band == mHoverBand; }
    bool IsSelectedBand(long band) const;
    long GetSelectBand() const { return mSelectBand; }
    void SetSelectBand(long band);
    void KeyEditCancel();
    long GetDragMode() const { return mDragMode; }
    const std::vector<double>& GetFreqTable() const { return mFreqTable; }

    YColor GetGraphLineColor(long band);
    void BandToEqPointRect(short band, YRect& rect) const;
    long PointInsideToBand(const YPoint& point) const;
    long GainToPoint(double gain) const;
    double PointToGain(long y) const;
    long FreqToPoint(double freq) const;
    double PointToFreq(long x) const;
    // Through the storage's text conversion: the device's own rounding.
    double PointToGain(long y, long index) const;
    double PointToFreq(long x, long index) const;
    // The start value of a drag, in dB, Hz or plain Q.
    double StartValue(long index) const;
    static void BandIndices(long band, long& freq, long& gain, long& q);
    // The plain value whose text is nearest a value in dB or Hz, by the
    // storage's own texts (used when no parameter memory is bound).
    double PlainFromReal(long index, double real) const;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    void SetValueByTag(long tag, float value) override;

private:
    struct LineInfo {
        long width = 1;
        YColor normal = {255, 255, 255, 0};
        YColor highlighted = {255, 255, 255, 0};
        YColor disabled = {128, 128, 128, 0};
        unsigned char alpha = 255;
    };

    void CreateFreqTable();
    void DrawEqGraph(YCanvas* canvas);
    void DrawEqPoint(YCanvas* canvas);
    void ChooseStart(const YPoint& point, long modifiers);
    void ApplyPlain(long index, double plain);
    double Plain(long index) const;
    bool HasMemory() const;
    double RealOf(long index, double plain) const;

    YRect mGraph;
    YBitmap* mBack;
    YBitmap* mDisabledBack;
    YRect mPointSize;
    long mDisabledFrame;
    YBitmap* mMarkers[3];
    LineInfo mLines[4];
    Channel_Strip* mCore = nullptr;  // not owned
    std::vector<double> mFreqTable;
    long mSelectBand = -1;
    long mHoverBand = -1;
    bool mCaptured = false;
    bool mKeyEditing = false;
    long mKeyMode = 0;
    long mKeyBand = -1;
    long mDragMode = 0;
    YPoint mStart = {0, 0};
    YPoint mLast = {0, 0};
    long mFreqIndex = -2;
    long mGainIndex = -2;
    long mQIndex = -2;
    double mStartGain = 0.0;
    double mStartQ = 0.0;
    double mStartFreq = 0.0;
};
