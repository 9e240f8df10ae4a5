// The channel strip editor's layout: every control, picture and text at
// its place, made on Open.
#include "YChannel_StripEditor.h"

#include "StripPlaces.h"

#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include <cstdio>

namespace {

const char kFontChars[] = "0123456789 .,=/F-+kIN";
// Right-aligned, vertically centred.
constexpr long kFontFlags = 20;
const char kVersion[] = "1.0.1";
const char kNotice[] = "Copyright (C) Korvane. All rights reserved.";

bool IsCentred(long tag)
{
    // Picks the centred pictures in CreateEqDial, for the lower and the guide dial alike.
    // CreateCompDial makes its own test for kDD_SideChainGain and does not ask here, so a new
    // centred compressor dial has to be added there.
    return tag == kDD_SideChainGain || tag == kDD_TotalGain || tag == kDD_HighGain || tag == kDD_MidGain ||
           tag == kDD_LowGain;
}

}  // namespace

void YChannel_StripEditor::CreateBackground()
{
    auto* back = new YHMX_BitmapPicture(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight}, kQRP_DefaultTag,
                                        Bitmap(mBackgroundName), kQRP_Point00);
    // The picture spans the whole editor, so it must not take part in mouse handling. It also goes
    // in through AddControl directly, not through Add like most of the other controls.
    back->SetMouseEnabled(false);
    AddControl(back);
}

void YChannel_StripEditor::CreateCompPicture()
{
    // The cover runs from 27 to 236 across and from 57 to 233 down, which takes in the knee
    // switch, the compressor graph and the drive dial with its text.
    Add(new YHMX_BitmapPicture(this, YRect{27, 57, 27 + 209, 57 + 176}, kCS_Tag_CompCover,
                               Bitmap("fbcs_bak_cmp.png"), kQRP_Point00),
        false);
}

void YChannel_StripEditor::CreateCompKneeSwitch()
{
    // The areas use the same coordinates as the switch's own rectangle, not offsets from it.
    // Neighbours overlap by one column and the first match wins: column 66 picks item 0 and column
    // 109 picks item 1.
    static const YRect kAreas[] = {{29, 136, 67, 149}, {66, 136, 110, 149}, {109, 136, 146, 149}};
    YBitmap* picture = Bitmap("fbcs_tsw.png");
    // One picture serves the normal and the disabled look, because the switch finds its disabled
    // frames further down the same strip. With 3 items that takes 9 frames of 13 pixels, so the
    // strip must be at least 117 pixels high.
    mKnee = new YHMX_KneeSwitch(this, YRect{29, 136, 146, 149}, kDD_Knee, picture, picture, 3, 13, kAreas, 3);
    Add(mKnee, false);
}

YHMX_GuideLowerDial* YChannel_StripEditor::CreateGuideLowerDial(long tag, long x, long y, bool centred)
{
    // The dial is a 13 pixel square and the strip's frame height is 13 to match, so the two must
    // change together. The background picture is passed as well.
    auto* dial = new YHMX_GuideLowerDial(this, YRect{x, y, x + 13, y + 13}, tag,
                                         Bitmap(centred ? "fbcs_knb_cet.png" : "fbcs_knb.png"), 101, 13,
                                         Bitmap(mBackgroundName));
    dial->SetDirection(kQRP_Dial_Clockwise);
    dial->SetMinMaxDegree(30, 330);
    // The turning point lies at the middle of the 13 pixel square; a different dial size needs a
    // different origin.
    dial->SetOrigin(7, 7);
    dial->SetDisplayIndex(0, 1);
    return dial;
}

YHMX_GuideUpperDial* YChannel_StripEditor::CreateGuideUpperDial(long tag, long x, long y, bool centred)
{
    // The position and the 13 by 13 size are those of the lower dial, and the guide's own picture
    // is 107 by 107. Its origin of 54, 54 is the middle of that larger picture, and the sweep of
    // 30 to 330 degrees equals the lower dial's, so both show a value at the same angle.
    auto* guide = new YHMX_GuideUpperDial(this, YPoint{x, y}, YPoint{13, 13}, YPoint{107, 107}, tag,
                                          Bitmap(centred ? "fbcs_knb_gid_cet.png" : "fbcs_knb_gid.png"), 101, 107);
    guide->SetDirection(kQRP_Dial_Clockwise);
    guide->SetMinMaxDegree(30, 330);
    guide->SetOrigin(54, 54);
    return guide;
}

void YChannel_StripEditor::SetGuideDialPtr(YHMX_GuideUpperDial* guide)
{
    // The partner is found by tag, so the lower dial must already be in place when this runs. If
    // there is none, or the dial found is of another type, neither side is linked.
    auto* lower = dynamic_cast<YHMX_GuideLowerDial*>(FindDial(guide->GetTag()));
    if (!lower)
        return;
    // The link is made in both directions, since each dial holds a pointer to the other.
    lower->SetGuideUpperDial(guide);
    guide->SetLowerDial(lower);
}

void YChannel_StripEditor::CreateCompDial()
{
    // All lower dials are made before the first guide dial. SetGuideDialPtr can then find its
    // partner, and the guides are added after the dials they open over.
    for (const StripPlaces::Dial& d : StripPlaces::kCompDials) {
        auto* dial = CreateGuideLowerDial(d.tag, d.x, d.y, d.tag == kDD_SideChainGain);
        mCompDials.push_back(dial);
        Add(dial, false);
    }
    // Drive is a 56 pixel dial with its origin at 28, 28. It joins mCompDials but gets no guide
    // dial, as the loop below only walks kCompDials.
    mDrive = new YHMX_DriveDial(this, YRect{174, 163, 230, 219}, kDD_Drive, Bitmap("fbcs_knb_drv.png"), 101, 56,
                                Bitmap(mBackgroundName));
    mDrive->SetDirection(kQRP_Dial_Clockwise);
    mDrive->SetMinMaxDegree(30, 330);
    mDrive->SetOrigin(28, 28);
    mCompDials.push_back(mDrive);
    Add(mDrive, false);
    for (const StripPlaces::Dial& d : StripPlaces::kCompDials) {
        auto* guide = CreateGuideUpperDial(d.tag, d.x, d.y, d.tag == kDD_SideChainGain);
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
    // The text paints its own background from the full editor picture, so the offset into that
    // picture has to equal the text's position. A text moved without its offset would show the
    // wrong piece of background.
    text->SetBackBitmap(Bitmap(mBackgroundName), YPoint{x, y});
    text->SetDisableBackBitmap(Bitmap(mBackgroundName), YPoint{x, y});
    text->SetTextAnalyzer(new YM7QTextAnalyzer(tag, Storage()));
    (comp ? mCompTexts : mEqTexts).push_back(text);
    Add(text, false);
    // A text that is not editable stops here, without a guide text and without a link to a guide
    // dial. Drive is the one made this way.
    if (!editable)
        return;
    // The guide text has the same tag and rectangle as the normal text but takes its glyphs from 5
    // pixels further right in the font picture.
    auto* guide = YHMX_FontTextEdit::Create(this, rect, tag, font, kFontChars, 5, 11, kFontFlags, YPoint{5, 0}, 0, 1,
                                            1, 2);
    // It lies exactly over the normal text, so with the mouse enabled it could take the clicks
    // meant for that one.
    guide->SetMouseEnabled(false);
    (comp ? mCompGuideTexts : mEqGuideTexts).push_back(guide);
    Add(guide, true);
    SetEditGuideText(tag, text, guide);
}

void YChannel_StripEditor::SetEditGuideText(long tag, YHMX_FontTextEdit* text, YHMX_FontTextEdit* guide)
{
    // The guide dial must exist by now, so the dials of a section have to be created before its
    // texts. Without a guide dial for the tag the texts are simply left unlinked.
    if (YHMX_GuideUpperDial* g = FindGuide(tag))
        g->SetEditGuideText(text, guide);
}

void YChannel_StripEditor::CreateCompEditText()
{
    for (const StripPlaces::Dial& d : StripPlaces::kCompDials)
        CreateEditText(d.tag, d.textX, d.textY, d.textW, StripPlaces::kTextHeight, true, true);
    // Drive has fixed coordinates because it is not in kCompDials. MessageTextEdit passes its
    // events to the drive dial.
    CreateEditText(kDD_Drive, 190, 221, 25, 11, false, true);
}

void YChannel_StripEditor::CreateCompMeter()
{
    // Tag 0 makes the meter use the gain reduction scale, whose frame index is 36 minus the
    // segment count, hence 37 frames. The disabled look starts 5 pixels to the right in the same
    // picture, which is the width of the meter.
    auto* meter = new YHMX_AnimVuMeter(this, YRect{244, 59, 249, 130}, 0, Bitmap("fbcs_lmt_cmp.png"), 37, 71,
                                       YPoint{5, 0});
    // Meters are entered in mAll by hand and registered with AddVuMeter, in place of the call to
    // Add.
    mAll.push_back(meter);
    AddVuMeter(meter);
}

void YChannel_StripEditor::CreateEqPicture()
{
    // Two covers are cut from one picture, the bands from row 0 and total gain from row 80. Having
    // its own tag lets total gain be covered separately from the bands.
    Add(new YHMX_BitmapPicture(this, YRect{283, 138, 283 + 250, 138 + 79}, kCS_Tag_EqCover,
                               Bitmap("fbcs_bak_eq.png"), kQRP_Point00),
        false);
    Add(new YHMX_BitmapPicture(this, YRect{283, 218, 283 + 250, 218 + 21}, kCS_Tag_TotalGainCover,
                               Bitmap("fbcs_bak_eq.png"), YPoint{0, 80}),
        false);
}

void YChannel_StripEditor::CreateEqDial()
{
    for (const StripPlaces::Dial& d : StripPlaces::kEqDials) {
        auto* dial = CreateGuideLowerDial(d.tag, d.x, d.y, IsCentred(d.tag));
        mEqDials.push_back(dial);
        Add(dial, false);
    }
    // The second pass follows the first for the same reason as in CreateCompDial: each guide needs
    // its lower dial to be there. IsCentred is asked with the same tag in both passes, so the
    // pictures of a pair match.
    for (const StripPlaces::Dial& d : StripPlaces::kEqDials) {
        auto* guide = CreateGuideUpperDial(d.tag, d.x, d.y, IsCentred(d.tag));
        mEqGuides.push_back(guide);
        Add(guide, true);
        SetGuideDialPtr(guide);
    }
}

void YChannel_StripEditor::CreateEqEditText()
{
    // The last argument files these texts under mEqTexts, the list ChangeHighLightEq walks.
    for (const StripPlaces::Dial& d : StripPlaces::kEqDials)
        CreateEditText(d.tag, d.textX, d.textY, d.textW, StripPlaces::kTextHeight, true, false);
}

void YChannel_StripEditor::CreateEqLed()
{
    // The three tags are the ones LedOf returns. Each strip has two frames of 13 pixels, and
    // ChangeHighLightEq sets the value to 0 for dark or 1 for lit.
    Add(new YHMX_AnimPicture(this, YRect{283, 138, 309, 151}, kCS_Tag_LedLow, Bitmap("fbcs_led_low.png"), 2, 13),
        false);
    Add(new YHMX_AnimPicture(this, YRect{370, 138, 393, 151}, kCS_Tag_LedMid, Bitmap("fbcs_led_mid.png"), 2, 13),
        false);
    Add(new YHMX_AnimPicture(this, YRect{457, 138, 484, 151}, kCS_Tag_LedHigh, Bitmap("fbcs_led_hig.png"), 2, 13),
        false);
}

void YChannel_StripEditor::CreateEqMeter()
{
    // The loop number becomes the meter's tag, and tags 1 and 2 select the level scale. The meters
    // are 5 pixels wide, at 504 to 509 and 512 to 517.
    for (long m = 1; m <= 2; ++m) {
        const long x = m == 1 ? 504 : 512;
        auto* meter = new YHMX_AnimVuMeter(this, YRect{x, 59, x + 5, 131}, m, Bitmap("fbcs_lmt_eq.png"), 35, 72,
                                           YPoint{5, 0});
        mAll.push_back(meter);
        AddVuMeter(meter);
    }
    // This cover spans columns 501 to 510, so it lies over the first meter and leaves the second
    // one free.
    Add(new YHMX_BitmapPicture(this, YRect{501, 58, 501 + 9, 58 + 74}, kCS_Tag_MeterCover,
                               Bitmap("fbcs_bak_met_eq.png"), kQRP_Point00),
        false);
}

void YChannel_StripEditor::CreateBypassButton()
{
    // The last rectangle is the part that reacts to the mouse. It is given in editor coordinates
    // like the outer one, and the button ignores clicks and wheel turns elsewhere on its picture.
    Add(new YHMX_AnimOnOffButton(this, YRect{5, 265, 76, 302}, kDD_CompBypass, Bitmap("fbcs_nsw_cmp.png"), 2, 37,
                                 YRect{17, 275, 44, 291}),
        false);
    Add(new YHMX_AnimOnOffButton(this, YRect{484, 265, 555, 302}, kDD_EqBypass, Bitmap("fbcs_nsw_eq.png"), 2, 37,
                                 YRect{516, 275, 543, 291}),
        false);
}

void YChannel_StripEditor::CreateMorphDial()
{
    // The last two rectangles are relative to the dial, which is 164 by 92. The first of them, 42
    // to 122 by 0 to 80, has its middle at 82, 40, the same point that is set as the origin below.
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
    // Both rectangles are in editor coordinates, the second lying inside the first. The same
    // picture is passed twice.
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
    // The inner text rectangle is relative to the button, unlike the click areas of the bypass
    // buttons; the constructor moves it to its place in the editor.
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
    // Part rectangles are in editor coordinates, so moving the dialog means moving every part too.
    // In the column from 520 to 535 the parts follow each other with one row between them: top 45
    // to 59, up 60 to 74, track 75 to 242, down 243 to 257, bottom 258 to 272.
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartOk, Bitmap("fbcs_nsw_ok.png"), 3, YRect{361, 279, 423, 298});
    mDialog->SetPartsInfo(YHMX_FileDialog::kPartCancel, Bitmap("fbcs_nsw_ccl.png"), 2, YRect{431, 280, 491, 297});
    // The list, like the track below, has no picture of its own, so it passes null and no frames.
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
    // The fixed words take 18 characters and the version 5, well within the 64 bytes; snprintf
    // would cut a longer version short. The buffer may be local because SetString copies the text.
    char title[64];
    std::snprintf(title, sizeof title, "Channel Strip Ver %s", kVersion);
    about->SetString(title);
    // Text rectangles count from the picture's corner. As the picture sits at 0, 0 they equal
    // editor coordinates here.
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
    // Add with true has just put the picture at the end of mHover, so this line must directly
    // follow it. ChangeHighLight shows the picture over the whole editor during a morph edit, and
    // it must not catch the mouse then.
    mHover.back()->SetMouseEnabled(false);
}

void YChannel_StripEditor::CreateAvailableDisp()
{
    // The pointer is kept so the picture can be reached later. Unlike the morph backdrop, it
    // covers the editor with its mouse handling left on.
    mNotAvailable = new YHMX_BitmapPicture(this, YRect{0, 0, kCS_EditorWidth, kCS_EditorHeight},
                                           kCS_Tag_NotAvailable, Bitmap("fbcs_bak_ave.png"), kQRP_Point00);
    Add(mNotAvailable, true);
}
