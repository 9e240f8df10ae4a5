#include "YChannel_StripEditor.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "ItemTable.h"

#include "framework/gui/YEvent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char kFontChars[] = "0123456789 .,=/F-+kIN";
// Right-aligned, vertically centred.
constexpr long kFontFlags = 20;
const char kVersion[] = "1.0.1";
const char kNotice[] = "Copyright (C) Korvane. All rights reserved.";

const long kCompDialTags[] = {kDD_Attack, kDD_Release, kDD_Ratio, kDD_SideChainFreq, kDD_SideChainGain,
                              kDD_SideChainQ};
const YPoint kCompDialAt[] = {{83, 65}, {83, 83}, {83, 101}, {83, 197}, {83, 215}, {83, 179}};
const long kEqDialTags[] = {kDD_TotalGain, kDD_HighFreq, kDD_HighGain, kDD_MidFreq,
                            kDD_MidGain,   kDD_MidQ,     kDD_LowFreq,  kDD_LowGain};
const YPoint kEqDialAt[] = {{474, 223}, {474, 171}, {474, 189}, {387, 171},
                            {387, 189}, {387, 153}, {300, 171}, {300, 189}};

struct TextPlace {
    long tag, x, y, w;
};
const TextPlace kCompTexts[] = {{kDD_Attack, 109, 66, 25},        {kDD_Release, 109, 84, 25},
                                {kDD_Ratio, 109, 102, 25},        {kDD_SideChainFreq, 104, 198, 30},
                                {kDD_SideChainGain, 109, 216, 25}, {kDD_SideChainQ, 109, 180, 25}};
const TextPlace kEqTexts[] = {{kDD_TotalGain, 495, 224, 25}, {kDD_HighFreq, 490, 172, 30},
                              {kDD_HighGain, 495, 190, 25},  {kDD_LowFreq, 316, 172, 30},
                              {kDD_LowGain, 321, 190, 25},   {kDD_MidFreq, 403, 172, 30},
                              {kDD_MidGain, 408, 190, 25},   {kDD_MidQ, 408, 154, 25}};

bool IsCentred(long tag)
{
    return tag == kDD_SideChainGain || tag == kDD_TotalGain || tag == kDD_HighGain || tag == kDD_MidGain ||
           tag == kDD_LowGain;
}

// Band LED and graph band of an equaliser parameter.
long LedOf(long tag)
{
    switch (tag) {
    case kDD_LowFreq:
    case kDD_LowGain: return kCS_Tag_LedLow;
    case kDD_MidFreq:
    case kDD_MidGain:
    case kDD_MidQ: return kCS_Tag_LedMid;
    case kDD_HighFreq:
    case kDD_HighGain: return kCS_Tag_LedHigh;
    default: return 0;
    }
}

long BandOf(long tag)
{
    switch (LedOf(tag)) {
    case kCS_Tag_LedLow: return 1;
    case kCS_Tag_LedMid: return 2;
    case kCS_Tag_LedHigh: return 3;
    default: return -1;
    }
}

}  // namespace

YChannel_StripEditor::YChannel_StripEditor(YEditorWrapper* wrapper, bool mono) : YGuiEditor(wrapper), mMono(mono)
{
    SetSize(kCS_EditorWidth, kCS_EditorHeight);
}

YChannel_StripEditor::~YChannel_StripEditor() { mManager = nullptr; }

// ---- plumbing -----------------------------------------------------------------------

YChannel_StripEffect* YChannel_StripEditor::Effect()
{
    YEffect* effect = nullptr;
    if (!GetEffectProperty(kQRP_EffectProperty_Effect, &effect))
        return nullptr;
    return dynamic_cast<YChannel_StripEffect*>(effect);
}

YChannel_StripStorage* YChannel_StripEditor::Storage()
{
    return dynamic_cast<YChannel_StripStorage*>(GetParameterStorage());
}

Channel_Strip* YChannel_StripEditor::Core()
{
    YPluginCore* core = nullptr;
    if (!GetEffectProperty(kQRP_EffectProperty_PluginCore, &core))
        return nullptr;
    return dynamic_cast<Channel_Strip*>(core);
}

bool YChannel_StripEditor::Bypassed(long index) const
{
    const YParameterStorageBase* storage = GetParameterStorage();
    return storage && storage->GetNormalizedValue(index) >= 0.5f;
}

void YChannel_StripEditor::Repaint()
{
    if (GetRootView())
        WantUpdate(true);
}

void YChannel_StripEditor::Add(YControl* control, bool hover)
{
    mAll.push_back(control);
    if (hover) {
        control->Hide();
        mHover.push_back(control);  // added above the editor layer at the end of Open
    } else {
        AddControl(control);
    }
}

YControl* YChannel_StripEditor::FindControl(long tag, bool hover) const
{
    for (YControl* c : mAll) {
        const bool isHover = std::find(mHover.begin(), mHover.end(), c) != mHover.end();
        if (c->GetTag() == tag && isHover == hover)
            return c;
    }
    return nullptr;
}

YHMX_GuideUpperDial* YChannel_StripEditor::FindGuide(long tag) const
{
    for (auto* list : {&mCompGuides, &mEqGuides})
        for (YHMX_GuideUpperDial* g : *list)
            if (g->GetTag() == tag)
                return g;
    return nullptr;
}

YHMX_EditDialImp* YChannel_StripEditor::FindDial(long tag) const
{
    for (auto* list : {&mCompDials, &mEqDials})
        for (YHMX_EditDialImp* d : *list)
            if (d->GetTag() == tag)
                return d;
    return nullptr;
}

YHMX_FontTextEdit* YChannel_StripEditor::FindText(long tag, bool guide) const
{
    const std::vector<YHMX_FontTextEdit*>& comp = guide ? mCompGuideTexts : mCompTexts;
    const std::vector<YHMX_FontTextEdit*>& eq = guide ? mEqGuideTexts : mEqTexts;
    for (const std::vector<YHMX_FontTextEdit*>* list : {&comp, &eq})
        for (YHMX_FontTextEdit* t : *list)
            if (t->GetTag() == tag)
                return t;
    return nullptr;
}

// ---- Open / Close -----------------------------------------------------------------

void YChannel_StripEditor::Open()
{
    mBackgroundName = mMono ? "MONO_fbcs_bak.png" : "fbcs_bak.png";
    ClearCaptureFlag();
    FBLD_Manager* manager = nullptr;
    if (GetEffectProperty(kChannelStrip_EffectProperty_FBLDManager, &manager))
        SetFBLDManager(manager);

    CreateBackground();
    CreateCompPicture();
    CreateCompKneeSwitch();
    CreateCompDial();
    CreateCompEditText();
    CreateCompMeter();
    CreateEqPicture();
    CreateEqDial();
    CreateEqEditText();
    CreateEqLed();
    CreateEqMeter();
    CreateBypassButton();
    CreateMorphDial();
    CreateCompGraph();
    CreateEqGraph();
    CreateFBLDTextButton();
    CreateFBLDFileDialog();
    CreateAbout();
    CreateBackEditMorph();
    CreateAvailableDisp();
    for (YControl* c : mHover) {
        AddControl(c);
        c->Hide();
    }
    for (YControl* c : mAll) {
        if (GetParameterStorage() && c->GetTag() >= 0 && c->GetTag() < kDD_NumParams)
            c->SetValue(GetParameterStorage()->GetNormalizedValue(c->GetTag()));
    }
    ChangeBypassComp();
    ChangeBypassEq();
    ChangeBypassBoth();
    ChangeDispEqMeter();
}

void YChannel_StripEditor::Close()
{
    mEqGraph = nullptr;
    mCompGraph = nullptr;
    mNotAvailable = nullptr;
    mMorphDial = nullptr;
    mDrive = nullptr;
    mKnee = nullptr;
    mDialog = nullptr;
    mNameButton = nullptr;
    for (auto* list : {&mCompDials, &mEqDials})
        list->clear();
    for (auto* list : {&mCompGuides, &mEqGuides})
        list->clear();
    for (auto* list : {&mCompTexts, &mEqTexts, &mCompGuideTexts, &mEqGuideTexts})
        list->clear();
    mAll.clear();
    mHover.clear();
    ClearCaptureFlag();
}

void YChannel_StripEditor::CreateBackground()
{
    auto* back = new YHMX_BitmapPicture(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight}, kQRP_DefaultTag,
                                        Bitmap(mBackgroundName), kQRP_Point00);
    back->SetMouseEnabled(false);
    AddControl(back);
}

void YChannel_StripEditor::CreateCompPicture()
{
    Add(new YHMX_BitmapPicture(this, YRect{27, 57, 27 + 209, 57 + 176}, kCS_Tag_CompCover,
                               Bitmap("fbcs_bak_cmp.png"), kQRP_Point00),
        false);
}

void YChannel_StripEditor::CreateCompKneeSwitch()
{
    static const YRect kAreas[] = {{29, 136, 67, 149}, {66, 136, 110, 149}, {109, 136, 146, 149}};
    YBitmap* picture = Bitmap("fbcs_tsw.png");
    mKnee = new YHMX_KneeSwitch(this, YRect{29, 136, 146, 149}, kDD_Knee, picture, picture, 3, 13, kAreas, 3);
    Add(mKnee, false);
}

YHMX_GuideLowerDial* YChannel_StripEditor::CreateGuideLowerDial(long tag, long x, long y, bool centred)
{
    auto* dial = new YHMX_GuideLowerDial(this, YRect{x, y, x + 13, y + 13}, tag,
                                         Bitmap(centred ? "fbcs_knb_cet.png" : "fbcs_knb.png"), 101, 13,
                                         Bitmap(mBackgroundName));
    dial->SetDirection(kQRP_Dial_Clockwise);
    dial->SetMinMaxDegree(30, 330);
    dial->SetOrigin(7, 7);
    dial->SetDisplayIndex(0, 1);
    return dial;
}

YHMX_GuideUpperDial* YChannel_StripEditor::CreateGuideUpperDial(long tag, long x, long y, bool centred)
{
    auto* guide = new YHMX_GuideUpperDial(this, YPoint{x, y}, YPoint{13, 13}, YPoint{107, 107}, tag,
                                          Bitmap(centred ? "fbcs_knb_gid_cet.png" : "fbcs_knb_gid.png"), 101, 107);
    guide->SetDirection(kQRP_Dial_Clockwise);
    guide->SetMinMaxDegree(30, 330);
    guide->SetOrigin(54, 54);
    return guide;
}

void YChannel_StripEditor::SetGuideDialPtr(YHMX_GuideUpperDial* guide)
{
    auto* lower = dynamic_cast<YHMX_GuideLowerDial*>(FindDial(guide->GetTag()));
    if (!lower)
        return;
    lower->SetGuideUpperDial(guide);
    guide->SetLowerDial(lower);
}

void YChannel_StripEditor::CreateCompDial()
{
    for (size_t i = 0; i < 6; ++i) {
        auto* dial = CreateGuideLowerDial(kCompDialTags[i], kCompDialAt[i].h, kCompDialAt[i].v,
                                          kCompDialTags[i] == kDD_SideChainGain);
        mCompDials.push_back(dial);
        Add(dial, false);
    }
    mDrive = new YHMX_DriveDial(this, YRect{174, 163, 230, 219}, kDD_Drive, Bitmap("fbcs_knb_drv.png"), 101, 56,
                                Bitmap(mBackgroundName));
    mDrive->SetDirection(kQRP_Dial_Clockwise);
    mDrive->SetMinMaxDegree(30, 330);
    mDrive->SetOrigin(28, 28);
    mCompDials.push_back(mDrive);
    Add(mDrive, false);
    for (size_t i = 0; i < 6; ++i) {
        auto* guide = CreateGuideUpperDial(kCompDialTags[i], kCompDialAt[i].h, kCompDialAt[i].v,
                                           kCompDialTags[i] == kDD_SideChainGain);
        mCompGuides.push_back(guide);
        Add(guide, true);
        SetGuideDialPtr(guide);
    }
}

void YChannel_StripEditor::CreateEditText(long tag, long x, long y, long w, long h, bool editable, bool comp)
{
    YBitmap* font = Bitmap("fbcs_fon.png");
    const YRect rect = {x, y, x + w, y + h};
    auto* text = YHMX_FontTextEdit::Create(this, rect, tag, font, kFontChars, 5, 11, kFontFlags, kQRP_Point00, 3, 0,
                                           1, 2);
    text->SetBackBitmap(Bitmap(mBackgroundName), YPoint{x, y});
    text->SetDisableBackBitmap(Bitmap(mBackgroundName), YPoint{x, y});
    text->SetTextAnalyzer(new YM7QTextAnalyzer(tag, Storage()));
    (comp ? mCompTexts : mEqTexts).push_back(text);
    Add(text, false);
    if (!editable)
        return;
    auto* guide = YHMX_FontTextEdit::Create(this, rect, tag, font, kFontChars, 5, 11, kFontFlags, YPoint{5, 0}, 0, 1,
                                            1, 2);
    guide->SetMouseEnabled(false);
    (comp ? mCompGuideTexts : mEqGuideTexts).push_back(guide);
    Add(guide, true);
    SetEditGuideText(tag, text, guide);
}

void YChannel_StripEditor::SetEditGuideText(long tag, YHMX_FontTextEdit* text, YHMX_FontTextEdit* guide)
{
    if (YHMX_GuideUpperDial* g = FindGuide(tag))
        g->SetEditGuideText(text, guide);
}

void YChannel_StripEditor::CreateCompEditText()
{
    for (const TextPlace& p : kCompTexts)
        CreateEditText(p.tag, p.x, p.y, p.w, 11, true, true);
    CreateEditText(kDD_Drive, 190, 221, 25, 11, false, true);
}

void YChannel_StripEditor::CreateCompMeter()
{
    auto* meter = new YHMX_AnimVuMeter(this, YRect{244, 59, 249, 130}, 0, Bitmap("fbcs_lmt_cmp.png"), 37, 71,
                                       YPoint{5, 0});
    mAll.push_back(meter);
    AddVuMeter(meter);
}

void YChannel_StripEditor::CreateEqPicture()
{
    Add(new YHMX_BitmapPicture(this, YRect{283, 138, 283 + 250, 138 + 79}, kCS_Tag_EqCover,
                               Bitmap("fbcs_bak_eq.png"), kQRP_Point00),
        false);
    Add(new YHMX_BitmapPicture(this, YRect{283, 218, 283 + 250, 218 + 21}, kCS_Tag_TotalGainCover,
                               Bitmap("fbcs_bak_eq.png"), YPoint{0, 80}),
        false);
}

void YChannel_StripEditor::CreateEqDial()
{
    for (size_t i = 0; i < 8; ++i) {
        auto* dial = CreateGuideLowerDial(kEqDialTags[i], kEqDialAt[i].h, kEqDialAt[i].v, IsCentred(kEqDialTags[i]));
        mEqDials.push_back(dial);
        Add(dial, false);
    }
    for (size_t i = 0; i < 8; ++i) {
        auto* guide =
            CreateGuideUpperDial(kEqDialTags[i], kEqDialAt[i].h, kEqDialAt[i].v, IsCentred(kEqDialTags[i]));
        mEqGuides.push_back(guide);
        Add(guide, true);
        SetGuideDialPtr(guide);
    }
}

void YChannel_StripEditor::CreateEqEditText()
{
    for (const TextPlace& p : kEqTexts)
        CreateEditText(p.tag, p.x, p.y, p.w, 11, true, false);
}

void YChannel_StripEditor::CreateEqLed()
{
    Add(new YHMX_AnimPicture(this, YRect{283, 138, 309, 151}, kCS_Tag_LedLow, Bitmap("fbcs_led_low.png"), 2, 13),
        false);
    Add(new YHMX_AnimPicture(this, YRect{370, 138, 393, 151}, kCS_Tag_LedMid, Bitmap("fbcs_led_mid.png"), 2, 13),
        false);
    Add(new YHMX_AnimPicture(this, YRect{457, 138, 484, 151}, kCS_Tag_LedHigh, Bitmap("fbcs_led_hig.png"), 2, 13),
        false);
}

void YChannel_StripEditor::CreateEqMeter()
{
    for (long m = 1; m <= 2; ++m) {
        const long x = m == 1 ? 504 : 512;
        auto* meter = new YHMX_AnimVuMeter(this, YRect{x, 59, x + 5, 131}, m, Bitmap("fbcs_lmt_eq.png"), 35, 72,
                                           YPoint{5, 0});
        mAll.push_back(meter);
        AddVuMeter(meter);
    }
    Add(new YHMX_BitmapPicture(this, YRect{501, 58, 501 + 9, 58 + 74}, kCS_Tag_MeterCover,
                               Bitmap("fbcs_bak_met_eq.png"), kQRP_Point00),
        false);
}

void YChannel_StripEditor::CreateBypassButton()
{
    Add(new YHMX_AnimOnOffButton(this, YRect{5, 265, 76, 302}, kDD_CompBypass, Bitmap("fbcs_nsw_cmp.png"), 2, 37,
                                 YRect{17, 275, 44, 291}),
        false);
    Add(new YHMX_AnimOnOffButton(this, YRect{484, 265, 555, 302}, kDD_EqBypass, Bitmap("fbcs_nsw_eq.png"), 2, 37,
                                 YRect{516, 275, 543, 291}),
        false);
}

void YChannel_StripEditor::CreateMorphDial()
{
    mMorphDial = new YHMX_MorphDial(this, YRect{198, 214, 362, 306}, kDD_Morph, Bitmap("fbcs_knb_mrp.png"), 101, 92,
                                    Bitmap(mBackgroundName), 2, YRect{42, 0, 122, 80}, YRect{0, 90, 164, 92});
    mMorphDial->SetDirection(kQRP_Dial_Clockwise);
    mMorphDial->SetMinMaxDegree(60, 300);
    mMorphDial->SetOrigin(82, 40);
    Add(mMorphDial, false);
}

void YChannel_StripEditor::CreateCompGraph()
{
    YBitmap* back = Bitmap("fbcs_bak_glp_cmp.png");
    mCompGraph = new YHMX_CompGraph(this, YRect{156, 57, 236, 132}, YRect{174, 62, 231, 119}, kCS_Tag_CompGraph,
                                    back, back, YColor{204, 204, 204, 0}, YColor{102, 102, 102, 0}, 2);
    mCompGraph->SetPluginCore(Core());
    Add(mCompGraph, false);
}

void YChannel_StripEditor::CreateEqGraph()
{
    YBitmap* back = Bitmap("fbcs_bak_glp_eq.png");
    mEqGraph = new YHMX_EqGraph(this, YRect{285, 57, 496, 132}, YRect{302, 62, 491, 119}, kCS_Tag_EqGraph, back,
                                back, YRect{0, 0, 11, 11}, 2, Bitmap("fbcs_mkr_low.png"),
                                Bitmap("fbcs_mkr_mid.png"), Bitmap("fbcs_mkr_hig.png"));
    mEqGraph->SetPluginCore(Core());
    mEqGraph->SetLineInfo(0, 1, kQRP_WhiteColor, kQRP_WhiteColor, kQRP_WhiteColor, 51);
    for (long band = 1; band <= 3; ++band)
        mEqGraph->SetLineInfo(band, 1, YColor{0, 116, 138, 0}, YColor{103, 254, 255, 0}, YColor{80, 80, 80, 0},
                              255);
    Add(mEqGraph, false);
}

void YChannel_StripEditor::CreateFBLDTextButton()
{
    mNameButton = new YHMX_FBLDTextButton(this, YRect{314, 6, 531, 27}, kCS_Tag_FBLDButton, Bitmap("fbcs_pdm.png"),
                                          YRect{4, 4, 196, 17}, 11, YColor{171, 240, 251, 0}, Storage());
    Add(mNameButton, false);
}

void YChannel_StripEditor::CreateFBLDFileDialog()
{
    mDialog = YHMX_FileDialog::Create(this, YRect{311, 37, 543, 306}, kCS_Tag_FileDialog, Bitmap("fbcs_bak_dlg.png"));
    mDialog->SetFBLDManager(mManager);
    mDialog->SetFontPix(11);
    mDialog->SetFontColor(0, 0, 0);
    mDialog->SetSelectColor(113, 234, 255);
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartOk, Bitmap("fbcs_nsw_ok.png"), 3, YRect{361, 279, 423, 298});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartCancel, Bitmap("fbcs_nsw_ccl.png"), 2, YRect{431, 280, 491, 297});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartList, nullptr, 0, YRect{319, 45, 520, 272});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartTop, Bitmap("fbcs_nsw_top.png"), 2, YRect{520, 45, 535, 59});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartBottom, Bitmap("fbcs_nsw_btm.png"), 2, YRect{520, 258, 535, 272});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartUp, Bitmap("fbcs_nsw_up.png"), 2, YRect{520, 60, 535, 74});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartDown, Bitmap("fbcs_nsw_dwn.png"), 2, YRect{520, 243, 535, 257});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartTrack, nullptr, 0, YRect{520, 75, 535, 242});
    mDialog->SetMaxDispLine(12);
    mDialog->SetKnobInfo(1, 1, 140, 152, 167);
    mDialog->SetFolderInfo(Bitmap("fbcs_nsw_fld.png"), YRect{0, 0, 9, 8}, 2, 10);
    Add(mDialog, true);
}

void YChannel_StripEditor::CreateAbout()
{
    Add(new HMX_ClickButton(this, YRect{32, 10, 226, 27}, kCS_Tag_AboutOpen), false);
    auto* about = new HMX_AboutPicture(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight}, kCS_Tag_About,
                                       Bitmap("fbcs_bak_abt.png"));
    char title[64];
    std::snprintf(title, sizeof title, "Channel Strip Ver %s", kVersion);
    about->SetString(title);
    about->SetTextSize(YRect{20, 275, 260, 286});
    about->SetCopyrightString(kNotice);
    about->SetCopyrightTextSize(YRect{20, 289, 640, 300});
    about->SetFontPix(10);
    about->SetFontColor(kQRP_WhiteColor);
    Add(about, true);
    auto* close = new HMX_ClickButton(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight}, kCS_Tag_AboutClose);
    // An editor control, hidden until the about picture shows; it must lie
    // above the picture to take the click, so it joins the hover layer.
    Add(close, true);
}

void YChannel_StripEditor::CreateBackEditMorph()
{
    Add(new YHMX_BitmapPicture(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight}, kCS_Tag_MorphBack,
                               Bitmap("fbcs_bak_on.png"), kQRP_Point00),
        true);
    mHover.back()->SetMouseEnabled(false);
}

void YChannel_StripEditor::CreateAvailableDisp()
{
    mNotAvailable = new YHMX_BitmapPicture(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight},
                                           kCS_Tag_NotAvailable, Bitmap("fbcs_bak_ave.png"), kQRP_Point00);
    Add(mNotAvailable, true);
}

// ---- meters and bypass -------------------------------------------------------------

void YChannel_StripEditor::ChangeDispEqMeter()
{
    if (!GetParameterStorage())
        return;
    YControl* left = nullptr;
    YControl* right = nullptr;
    for (YControl* c : mAll) {
        if (!dynamic_cast<YHMX_AnimVuMeter*>(c))
            continue;
        if (c->GetTag() == 1)
            left = c;
        else if (c->GetTag() == 2)
            right = c;
    }
    YControl* cover = FindControl(kCS_Tag_MeterCover);
    if (left)
        left->SetSize(mMono ? YRect{512, 59, 517, 131} : YRect{504, 59, 509, 131});
    if (right)
        mMono ? right->Hide() : right->Show();
    if (cover)
        mMono ? cover->Show() : cover->Hide();
    Repaint();
}

void YChannel_StripEditor::Enable(YPane* pane, bool enabled, bool mouseToo)
{
    if (!pane)
        return;
    pane->SetCanvasEnabled(enabled);
    if (mouseToo)
        pane->SetMouseEnabled(enabled && !(mDialog && mDialog->IsShow()));
    pane->WantUpdate(true);
}

void YChannel_StripEditor::ChangeBypassComp()
{
    const bool bypassed = Bypassed(kDD_CompBypass);
    if (YControl* cover = FindControl(kCS_Tag_CompCover))
        bypassed ? cover->Show() : cover->Hide();
    for (YHMX_EditDialImp* d : mCompDials)
        if (d != mDrive)
            Enable(d, !bypassed, true);
    Enable(mKnee, !bypassed, true);
    for (YHMX_FontTextEdit* t : mCompTexts)
        Enable(t, !bypassed, true);
    for (YHMX_FontTextEdit* t : mCompGuideTexts)
        Enable(t, !bypassed, false);
    for (YControl* c : mAll)
        if (dynamic_cast<YHMX_AnimVuMeter*>(c) && c->GetTag() == 0)
            Enable(c, !bypassed, false);
    Enable(mCompGraph, !bypassed, false);
    for (YHMX_GuideUpperDial* g : mCompGuides) {
        g->SetMouseEnabled(false);
        g->SetCanvasEnabled(false);
    }
    Repaint();
}

void YChannel_StripEditor::ChangeBypassEq()
{
    const bool bypassed = Bypassed(kDD_EqBypass);
    if (YControl* cover = FindControl(kCS_Tag_EqCover))
        bypassed ? cover->Show() : cover->Hide();
    for (YHMX_EditDialImp* d : mEqDials)
        if (d->GetTag() != kDD_TotalGain)
            Enable(d, !bypassed, true);
    for (YHMX_FontTextEdit* t : mEqTexts)
        if (t->GetTag() != kDD_TotalGain)
            Enable(t, !bypassed, true);
    for (YHMX_FontTextEdit* t : mEqGuideTexts)
        if (t->GetTag() != kDD_TotalGain)
            Enable(t, !bypassed, false);
    for (YHMX_GuideUpperDial* g : mEqGuides) {
        if (g->GetTag() == kDD_TotalGain)
            continue;
        g->SetMouseEnabled(false);
        g->SetCanvasEnabled(false);
    }
    for (long led : {kCS_Tag_LedLow, kCS_Tag_LedMid, kCS_Tag_LedHigh}) {
        if (YControl* c = FindControl(led)) {
            c->SetValue(0.0f);
            bypassed ? c->Hide() : c->Show();
        }
    }
    if (mEqGraph) {
        mEqGraph->SetSelectBand(-1);
        Enable(mEqGraph, !bypassed, true);
    }
    Repaint();
}

void YChannel_StripEditor::ChangeBypassBoth()
{
    const bool both = Bypassed(kDD_CompBypass) && Bypassed(kDD_EqBypass);
    if (YControl* cover = FindControl(kCS_Tag_TotalGainCover))
        both ? cover->Show() : cover->Hide();
    Enable(FindDial(kDD_TotalGain), !both, true);
    Enable(FindText(kDD_TotalGain), !both, true);
    Enable(FindText(kDD_TotalGain, true), !both, false);
    if (YHMX_GuideUpperDial* g = FindGuide(kDD_TotalGain)) {
        g->SetMouseEnabled(false);
        g->SetCanvasEnabled(false);
    }
    for (YControl* c : mAll)
        if (dynamic_cast<YHMX_AnimVuMeter*>(c) && c->GetTag() != 0)
            Enable(c, !both, false);
    Repaint();
}

void YChannel_StripEditor::ChangeAllControlMouseEnabled(bool enabled)
{
    const bool compBypassed = Bypassed(kDD_CompBypass), eqBypassed = Bypassed(kDD_EqBypass);
    if (YControl* b = FindControl(kDD_CompBypass))
        b->SetMouseEnabled(enabled);
    if (compBypassed) {
        if (mDrive)
            mDrive->SetMouseEnabled(enabled);
    } else {
        for (YHMX_EditDialImp* d : mCompDials)
            d->SetMouseEnabled(enabled);
        if (mKnee)
            mKnee->SetMouseEnabled(enabled);
        for (YHMX_FontTextEdit* t : mCompTexts)
            t->SetMouseEnabled(enabled);
    }
    if (YControl* b = FindControl(kDD_EqBypass))
        b->SetMouseEnabled(enabled);
    if (!eqBypassed) {
        for (YHMX_EditDialImp* d : mEqDials)
            d->SetMouseEnabled(enabled);
        for (YHMX_FontTextEdit* t : mEqTexts)
            t->SetMouseEnabled(enabled);
        if (mEqGraph) {
            mEqGraph->SetSelectBand(-1);
            mEqGraph->SetMouseEnabled(enabled);
        }
    } else if (!compBypassed) {
        if (YHMX_EditDialImp* d = FindDial(kDD_TotalGain))
            d->SetMouseEnabled(enabled);
        if (YHMX_FontTextEdit* t = FindText(kDD_TotalGain))
            t->SetMouseEnabled(enabled);
    }
    if (mMorphDial)
        mMorphDial->SetMouseEnabled(enabled);
    if (YControl* about = FindControl(kCS_Tag_AboutOpen))
        about->SetMouseEnabled(enabled);
}

// ---- highlighting ----------------------------------------------------------------

void YChannel_StripEditor::MessageHighLight(YControl* control, bool on)
{
    if (!control)
        return;
    if (control == mEqGraph) {
        switch (mEqGraph->GetSelectBand()) {
        case 1: ChangeHighLight(kDD_LowFreq, on); ChangeHighLight(kDD_LowGain, on); break;
        case 2:
            ChangeHighLight(kDD_MidFreq, on);
            ChangeHighLight(kDD_MidGain, on);
            ChangeHighLight(kDD_MidQ, on);
            break;
        case 3: ChangeHighLight(kDD_HighFreq, on); ChangeHighLight(kDD_HighGain, on); break;
        default: break;
        }
        return;
    }
    ChangeHighLight(control->GetTag(), on);
}

void YChannel_StripEditor::MessageTextEdit(YHMX_FontTextEdit* text, long message)
{
    if (!text)
        return;
    if (text->GetTag() != kDD_Drive) {
        ChangeHighLight(text->GetTag(), message != kHMX_Msg_TextEditEnd);
        return;
    }
    if (mDrive)
        mDrive->SetEventInfo(text->GetEventTime(), message == kHMX_Msg_TextEditContinue);
}

void YChannel_StripEditor::ChangeHighLight(long tag, bool on)
{
    if (tag == kDD_Morph) {
        if (mMorphDial)
            mMorphDial->SetHighLight(on, true);
        if (YControl* back = FindControl(kCS_Tag_MorphBack, true)) {
            on ? back->Show() : back->Hide();
            Repaint();
        }
    }
    ChangeHighLightComp(tag, on);
    ChangeHighLightEq(tag, on);
}

void YChannel_StripEditor::ChangeHighLightComp(long tag, bool on)
{
    const bool repaint = !Bypassed(kDD_CompBypass);
    for (YHMX_FontTextEdit* t : mCompTexts) {
        if (t->GetTag() != tag && tag != kDD_Morph)
            continue;
        if (t->GetTag() == kDD_Drive) {
            if (tag == kDD_Drive && mDrive)
                mDrive->SetHighLight(on, true);
            t->SetHighLight(tag == kDD_Drive && on, repaint);
            continue;
        }
        t->SetHighLight(on, repaint);
        if (YHMX_EditDialImp* d = FindDial(t->GetTag()))
            d->SetHighLight(on, repaint);
    }
    if (tag == kDD_Morph && mKnee)
        mKnee->SetHighLight(on, repaint);
}

void YChannel_StripEditor::ChangeHighLightEq(long tag, bool on)
{
    const bool eqBypassed = Bypassed(kDD_EqBypass);
    long band = tag == kDD_Morph && !eqBypassed ? 0 : -1;
    for (YHMX_FontTextEdit* t : mEqTexts) {
        if (t->GetTag() != tag && tag != kDD_Morph)
            continue;
        const bool repaint = !eqBypassed || (t->GetTag() == kDD_TotalGain && !Bypassed(kDD_CompBypass));
        t->SetHighLight(on, repaint);
        if (YHMX_EditDialImp* d = FindDial(t->GetTag()))
            d->SetHighLight(on, repaint);
        if (!eqBypassed && LedOf(t->GetTag())) {
            if (YControl* led = FindControl(LedOf(t->GetTag()))) {
                led->SetValue(on ? 1.0f : 0.0f);
                led->WantUpdate(true);
            }
            if (tag != kDD_Morph)
                band = BandOf(t->GetTag());
        }
    }
    if (mEqGraph)
        mEqGraph->SetSelectBand(on ? band : -1);
}

void YChannel_StripEditor::ChangeControlState(YPane* now, YPane* before)
{
    auto* nowControl = dynamic_cast<YControl*>(now);
    auto* beforeControl = dynamic_cast<YControl*>(before);
    if (!nowControl || !beforeControl || nowControl->GetTag() == beforeControl->GetTag())
        return;
    const long previous = beforeControl->GetTag();
    const bool toMorph = nowControl == mMorphDial;
    const bool toGraph = nowControl == mEqGraph;
    if (previous == kDD_Drive && mDrive) {
        mDrive->EditTerminateDial(!toMorph);
    } else if (YHMX_GuideUpperDial* guide = FindGuide(previous)) {
        if (toGraph) {
            guide->CloseGuideUpperDial(false);
            MessageHighLight(guide, false);
        } else {
            guide->CloseGuideUpperDial(!toMorph);
        }
    } else {
        if (previous != kDD_Morph)
            return;
        if (mMorphDial)
            mMorphDial->EditTerminateDial(true);
        if (!toGraph) {
            ChangeHighLight(nowControl->GetTag(), true);
            return;
        }
    }
    if (toGraph && mEqGraph) {
        const long band = mEqGraph->GetSelectBand();
        mEqGraph->SetSelectBand(-1);
        mEqGraph->SetSelectBand(band);
        MessageHighLight(mEqGraph, true);
    }
}

bool YChannel_StripEditor::GuideDialOpenCheck()
{
    for (auto* list : {&mCompGuides, &mEqGuides})
        for (YHMX_GuideUpperDial* g : *list)
            if (!g->IsClosed())
                return true;
    return false;
}

// ---- morph and spot data --------------------------------------------------------

void YChannel_StripEditor::SetFBLDManager(FBLD_Manager* manager)
{
    mManager = manager;
    if (mDialog)
        mDialog->SetFBLDManager(manager);
}

void YChannel_StripEditor::ChangeMorphEditFlag()
{
    YChannel_StripStorage* storage = Storage();
    SetEditMorphDial(storage && storage->IsMorphParamChanged());
}

void YChannel_StripEditor::SetEditMorphDial(bool edited)
{
    if (mMorphDial)
        mMorphDial->SetEditMorphDial(edited);
}

void YChannel_StripEditor::OpenFileDialog()
{
    // Without a spot-data manager there is nothing to browse.
    if (!mDialog || mDialog->IsShow() || !mDialog->IsUsable())
        return;
    ChangeAllControlMouseEnabled(false);
    if (mNameButton) {
        mNameButton->SetMouseEnabled(false);
        mNameButton->SetPressed(true);
    }
    mDialog->Show();
    mDialog->SetMouseEnabled(true);
    Repaint();
}

bool YChannel_StripEditor::CloseFileDialog()
{
    if (!mDialog || !mDialog->IsShow() || !mNameButton)
        return false;
    ChangeAllControlMouseEnabled(true);
    mNameButton->SetMouseEnabled(true);
    mNameButton->SetPressed(false);
    mDialog->Hide();
    Repaint();
    if (!mManager || !mDialog->IsDialogOk())
        return false;
    FBLD_Data* data = mManager->GetSelectData();
    if (!data || data->IsFolder())
        return false;
    if (mManager->SendMorphData(data->GetName(), data->GetDataBuffer(), data->GetDataSize()) != kSendMorph_OK)
        return false;
    if (YChannel_StripEffect* effect = Effect()) {
        effect->LoadData2Table(data->GetDataBuffer(), data->GetDataSize());
        effect->SetTableName(data->GetName());
        if (YParameterStorageBase* storage = GetParameterStorage())
            effect->MorphParamChanged(kDD_Morph, storage->GetNormalizedValue(kDD_Morph));
    }
    SetEditMorphDial(false);
    mNameButton->WantUpdate(true);
    NotifyParameterChange(-1);
    return true;
}

void YChannel_StripEditor::ChangeSelectFBLData()
{
    if (!mManager)
        return;
    FBLD_Data* found = mManager->ChangeSelectData();
    FBLD_Data* selected = mManager->GetSelectData();
    const bool same = found && selected && std::strcmp(found->GetName(), selected->GetName()) == 0;
    if (!same) {
        if (found) {
            mManager->SetSelectData(found);
        } else {
            mManager->SetSelectData(nullptr);
            mManager->AllFolderClose();
        }
        mManager->MakeSelectList();
    }
    if (found && !found->IsFolder()) {
        if (YChannel_StripEffect* effect = Effect()) {
            effect->LoadData2Table(found->GetDataBuffer(), found->GetDataSize());
            effect->SetTableName(found->GetName());
        }
    }
    if (mDialog && mDialog->IsShow())
        mDialog->RefreshSelection();
}

// ---- about and availability -----------------------------------------------------

void YChannel_StripEditor::ChangeAboutDisp(bool show)
{
    ChangeAllControlMouseEnabled(!show);
    for (long tag : {kCS_Tag_About, kCS_Tag_AboutClose}) {
        if (YControl* c = FindControl(tag, true)) {
            show ? c->Show() : c->Hide();
            c->SetMouseEnabled(show);
        }
    }
    Repaint();
}

void YChannel_StripEditor::ChangeAvailableDisp(bool available)
{
    if (mNotAvailable)
        available ? mNotAvailable->Hide() : mNotAvailable->Show();
    if (YView* root = GetRootView()) {
        root->SetMouseEnabled(available);
        root->SetWheelEnabled(available);
        root->SetKeyEnabled(available);
    }
    Repaint();
    mAvailable = available;
}

// ---- editor entry points ---------------------------------------------------------

void YChannel_StripEditor::SetParameter(long index, float value)
{
    YGuiEditor::SetParameter(index, value);
    if (index >= kDD_Attack && index <= kDD_TotalGain) {
        if (YChannel_StripEffect* effect = Effect()) {
            if (!effect->GetMorphWriteFlag())
                ChangeMorphEditFlag();
            effect->SetMorphWriteFlag(0);
        }
    } else if (index == kDD_EqBypass) {
        ChangeBypassEq();
        ChangeBypassBoth();
    } else if (index == kDD_CompBypass) {
        ChangeBypassComp();
        ChangeBypassBoth();
    }
}

void YChannel_StripEditor::ListenToValueChanged(long tag, float value)
{
    if (tag >= 0 && tag < kDD_NumParams)
        YGuiEditor::ListenToValueChanged(tag, value);
    switch (tag) {
    case kCS_Tag_AboutClose: ChangeAboutDisp(false); break;
    case kCS_Tag_AboutOpen: ChangeAboutDisp(true); break;
    case kCS_Tag_FBLDButton: OpenFileDialog(); break;
    case kCS_Tag_FileDialog: CloseFileDialog(); break;
    default: break;
    }
}

void YChannel_StripEditor::ListenToMessage(long message, void* data)
{
    if (!data)
        return;
    auto* control = static_cast<YControl*>(data);
    // Only our own controls send messages; anything else is ignored.
    if (std::find(mAll.begin(), mAll.end(), control) == mAll.end())
        return;
    if (message == kHMX_Msg_EditEnd || message == kHMX_Msg_EditBegin)
        MessageHighLight(control, message == kHMX_Msg_EditBegin);
    else if (message >= kHMX_Msg_TextEditBegin && message <= kHMX_Msg_TextEditEnd)
        MessageTextEdit(dynamic_cast<YHMX_FontTextEdit*>(control), message);
}

bool YChannel_StripEditor::SetEditorProperty(long id, const void* data)
{
    switch (id) {
    case kChannelStrip_EditorProperty_BeginGetChunk:
    case kChannelStrip_EditorProperty_EndGetChunk:
    case kChannelStrip_EditorProperty_BeginSetChunk:
        return false;
    case kChannelStrip_EditorProperty_EndSetChunk:
        if (mNameButton)
            mNameButton->WantUpdate(true);
        return true;
    case kQRP_EditorProperty_DeviceParameterChange:
        // May come on the parameter memory's thread: queue only.
        if (!data)
            return false;
        {
            uint16_t parameter = 0;
            std::memcpy(&parameter, data, sizeof parameter);
            std::lock_guard<std::mutex> lock(mQueueLock);
            mDeviceChanges.push_back(parameter);
        }
        return true;
    default:
        return YGuiEditor::SetEditorProperty(id, data);
    }
}

size_t YChannel_StripEditor::PendingDeviceChanges()
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    return mDeviceChanges.size();
}

void YChannel_StripEditor::ApplyDeviceChanges()
{
    std::vector<uint16_t> changes;
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        changes.swap(mDeviceChanges);
    }
    for (uint16_t id : changes) {
        if (id == MorphSystemName) {
            ChangeSelectFBLData();
            Repaint();
        }
    }
}

void YChannel_StripEditor::UpdateControlValue()
{
    YParameterStorageBase* storage = GetParameterStorage();
    if (mAll.empty() || !storage)
        return;
    if (storage->CompareNormalizedValueList(mLastValues))
        return;
    YParameterStorageBase::ValueList values;
    storage->GetNormalizedValueList(values);
    if (values.size() > size_t(kDD_Morph))
        SetParameter(kDD_Morph, values[kDD_Morph]);
    for (size_t i = 0; i < values.size(); ++i) {
        if (long(i) != kDD_Morph && (i >= mLastValues.size() || !(values[i] == mLastValues[i])))
            SetParameter(long(i), values[i]);
    }
    mLastValues = values;
}

void YChannel_StripEditor::SetEditorProperty_SampleRate(double)
{
    if (mEqGraph)
        mEqGraph->WantUpdate(true);
}

void YChannel_StripEditor::Idle(YEvent*, const YPoint&, long, long, unsigned long)
{
    ApplyDeviceChanges();
    auto* storage = dynamic_cast<YM7QParameterStorage*>(GetParameterStorage());
    const bool available = storage && storage->GetAvailable();
    if (available != mAvailable)
        ChangeAvailableDisp(available);
}

void YChannel_StripEditor::ClearCaptureFlag()
{
    mMouseCaptured = false;
    mKeyCaptured = false;
}

void YChannel_StripEditor::Activate() { ClearCaptureFlag(); }

void YChannel_StripEditor::Deactivate()
{
    ClearCaptureFlag();
    auto* last = dynamic_cast<YControl*>(GetPaneByLastEdit());
    if (!last)
        return;
    if (last == mDrive || last == mMorphDial) {
        static_cast<YHMX_EditDialImp*>(last)->EditTerminateDial(true);
        return;
    }
    ListenToMessage(kHMX_Msg_EditEnd, last);
    if (last == mEqGraph)
        mEqGraph->ClearCaptureFlag();
    else if (auto* text = dynamic_cast<YHMX_FontTextEdit*>(last))
        text->ClearEditFlag();
}

bool YChannel_StripEditor::DoMouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time)
{
    if (event)
        event->SetDoubleClickTime(500);
    if (mKeyCaptured)
        return false;
    YPane* before = GetPaneByLastEdit();
    if (before && before == mEqGraph)
        mEqGraph->KeyEditCancel();
    mMouseCaptured = YGuiEditor::DoMouseDown(event, point, buttons, modifiers, time);
    ChangeControlState(GetPaneByMouseDragged(), before);
    return mMouseCaptured;
}

bool YChannel_StripEditor::DoMouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                          unsigned long time)
{
    if (mKeyCaptured)
        return false;
    mMouseCaptured = YGuiEditor::DoMouseDragged(event, point, buttons, modifiers, time);
    return mMouseCaptured;
}

bool YChannel_StripEditor::DoMouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    if (mKeyCaptured)
        return false;
    mMouseCaptured = false;
    return YGuiEditor::DoMouseUp(event, point, buttons, modifiers, time);
}

bool YChannel_StripEditor::DoMouseWheel(YEvent* event, const YPoint& point, long delta, unsigned long time)
{
    if (mKeyCaptured)
        return false;
    YPane* before = GetPaneByLastEdit();
    const bool handled = YGuiEditor::DoMouseWheel(event, point, delta, time);
    ChangeControlState(GetPaneByMouseOver(), before);
    return handled;
}

bool YChannel_StripEditor::DoKeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (mMouseCaptured)
        return false;
    if (mDialog && mNameButton) {
        if (mDialog->IsShow() && GetFocusPane() == mNameButton)
            SetFocusPane(mDialog);
        else if (!mDialog->IsShow() && GetFocusPane() == mDialog)
            SetFocusPane(mNameButton);
    }
    mKeyCaptured = YGuiEditor::DoKeyDown(event, ch, modifiers, key, time);
    return mKeyCaptured;
}

bool YChannel_StripEditor::DoKeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (mMouseCaptured)
        return false;
    mKeyCaptured = false;
    return YGuiEditor::DoKeyUp(event, ch, modifiers, key, time);
}
