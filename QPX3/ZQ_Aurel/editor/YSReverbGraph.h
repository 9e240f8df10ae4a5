// The reverb graph: three envelope layers (100 Hz, 1 kHz, 10 kHz) as a
// pseudo three-dimensional waterfall, the reverb-time curve on the floor,
// the filter curve on the left wall, zoom, autozoom and the guides of the
// handle being dragged. All coordinates are local to the graph rectangle,
// which the handles share. GUI thread only.
#pragma once

#include "RevShape.h"

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

#include <vector>

class YSReverbStorage;
class YSReverbKnob;

enum {
    kGraph_PointH_FrontLeft = 39,
    kGraph_PointH_FrontRight = 319,
    kGraph_PointV_FrontTop = 209,
    kGraph_PointV_FrontBottom = 293,
    kGraph_Depth = 90,
    kGraph_GainPixels = 84,
    kGraph_ZoomCount = 9,
    kGraph_EnvelopeCount = 280,
    kGraph_CurveCount = 90,
    kGraph_LayerCount = 3,
};

struct GraphZoomRange {
    float minimum, maximum; // ms
};
extern const GraphZoomRange kGraph_ZoomRange[kGraph_ZoomCount];
extern const YColor kGraph_PolyColors[11][kGraph_LayerCount];
extern const YColor kGraph_LineColor[kGraph_LayerCount];

class YSReverbGraph : public YControl, public YDrawAnim {
public:
    struct Layer {
        float values[kGraph_EnvelopeCount];
        YPoint points[kGraph_EnvelopeCount + 2];
        YColor line, fill, net;
        long originX, originY;
        bool dirty;
    };
    struct Curve {
        float values[kGraph_CurveCount];
        YPoint points[kGraph_CurveCount];
        YColor color;
        bool dirty;
    };

    // type: the build's reverb type (0 hall, 1 room, 2 plate).
    YSReverbGraph(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape, long type);
    static YSReverbGraph* Create(YGuiEditor* editor, const YRect& rect, long tag, RevShape& shape, long type,
                                 YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset);

    void DoDraw(YCanvas* canvas, unsigned long time) override;
    bool GetUpdateFlag() const override;
    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override { Draw(canvas, time); }
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    // The picture takes no clicks; the handles over it do.
    bool HitTest(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    void SetParameterStorage(const YParameterStorageBase* storage) override;
    // Ignored while no reverb storage is attached: there is no conversion.
    void SetValueByTag(long tag, float value) override;

    virtual void AddOverlapControl(YControl* control);
    virtual void AddKnob(YSReverbKnob* knob);
    virtual void AddZoomControl(YControl* control);
    virtual void AddAutozoomControl(YControl* control);
    virtual void SetEditTag(long tag);
    virtual long GetEditTag() const { return mEditTag; }
    virtual void SetZoom(long zoom);
    virtual long GetZoom() const { return mZoom; }
    virtual void SetEditZoom(long zoom);
    virtual long GetEditZoom() const { return mEditZoom >= 0 ? mEditZoom : mZoom; }
    virtual void SetAutozoom(bool on);
    virtual bool IsAutozoom() const { return mAutozoom; }
    virtual float GetMinTime() const { return kGraph_ZoomRange[GetEditZoom()].minimum; }
    virtual float GetMaxTime() const { return kGraph_ZoomRange[GetEditZoom()].maximum; }
    virtual float GetMinFreq() const { return 20.0f; }
    virtual float GetMaxFreq() const { return 20000.0f; }
    virtual float GetMinGain() const { return -60.0f; }
    virtual float GetMaxGain() const { return 0.0f; }
    virtual void UpdateEnvelopePoints(long layer);
    virtual void UpdateReverbTimePoints();
    virtual void UpdateFilterPoints();
    virtual void DrawEnvelopeLine(YCanvas* canvas, long layer);
    virtual void DrawEnvelopePoly(YCanvas* canvas, long layer);
    virtual void DrawEnvelopeNet(YCanvas* canvas, long layer);
    virtual void DrawReverbTime(YCanvas* canvas);
    virtual void DrawFilter(YCanvas* canvas);
    virtual void DrawEdit(YCanvas* canvas);
    virtual void DoAutozoom();
    // Shows another reverb type's envelope (a type change on the device).
    void SetReverbType(long type);

    RevShape& GetShape() const { return mShape; }
    const YSReverbStorage* GetReverbStorage() const { return mStorage; }
    const Layer& GetLayer(long k) const { return mLayers[k]; }
    const Curve& GetReverbTimeCurvePoints() const { return mReverbTime; }
    const Curve& GetFilterCurvePoints() const { return mFilter; }
    bool IsLayerDirty(long k) const { return mLayers[k].dirty; }

private:
    void SetSpan(long zoom);
    void MarkTimeDirty();
    void UpdateZoomControls();

    RevShape& mShape;
    const YSReverbStorage* mStorage = nullptr;
    Layer mLayers[kGraph_LayerCount];
    Curve mReverbTime;
    Curve mFilter;
    YColor mEditColor;
    std::vector<YControl*> mOverlap, mZoomControls, mAutozoomControls;
    std::vector<YSReverbKnob*> mKnobs;
    long mEditTag = kQRP_DefaultTag;
    long mZoom = 0;
    long mEditZoom = -1;
    bool mAutozoom = false;
};
