/*
 * Draws a border or a fill for a pane when the attachment is executed with a pointer to the pane's
 * frame; a null pointer draws nothing. The two fills share PaintFill, which sets up the port's pen
 * and colours, insets the frame and paints it. The plain fill stops there, while the bevelled one
 * goes on to draw edges around the returned rectangle with the same pen. Since PaintFill leaves
 * the port changed, its callers create a StColorPenState first.
 */
#include "CDrawingAttachments.h"

#include "LStream.h"
#include "QDColorSpace.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UDesktopServices.h"
#include "UDrawingState.h"

namespace {

Pattern BlackPattern() {
    Pattern black;
    GetQDGlobalsBlack(&black);
    return black;
}

PenState DefaultPen() {
    PenState pen{};
    pen.pnLoc = {0, 0};
    pen.pnSize = {1, 1};
    pen.pnMode = patCopy;
    pen.pnPat = BlackPattern();
    return pen;
}

// The standard pattern of a layout's index. An index past the five standard patterns paints solid (black), the
// pattern a fill has when nobody chose one.
Pattern StandardPattern(SInt16 index) {
    Pattern pattern;
    switch (index) {
        case 0: GetQDGlobalsDarkGray(&pattern); break;
        case 1: GetQDGlobalsLightGray(&pattern); break;
        case 2: GetQDGlobalsGray(&pattern); break;
        case 4: GetQDGlobalsWhite(&pattern); break;
        // Index 3, black in a layout, has no case of its own and arrives here with the unknown
        // ones.
        default: GetQDGlobalsBlack(&pattern); break;
    }
    return pattern;
}

void Line(SInt16 h1, SInt16 v1, SInt16 h2, SInt16 v2) {
    MoveTo(h1, v1);
    LineTo(h2, v2);
}

// Keeps the port's clip region for a scope.
class StClipKeeper {
public:
    // GetClip copies into an existing region, so the keeper allocates one and disposes of it after
    // putting the clip back. Copying is ruled out because two keepers would dispose of the same
    // region.
    StClipKeeper() : mClip(NewRgn()) { GetClip(mClip); }
    ~StClipKeeper() {
        SetClip(mClip);
        DisposeRgn(mClip);
    }
    StClipKeeper(const StClipKeeper&) = delete;
    StClipKeeper& operator=(const StClipKeeper&) = delete;

private:
    RgnHandle mClip;
};

}  // namespace

C3DEnclAttachment::C3DEnclAttachment(bool executeHost) : LAttachment(msg_DrawOrPrint, executeHost) {}

C3DEnclAttachment::C3DEnclAttachment(LStream* stream) : LAttachment(stream) { mMessage = msg_DrawOrPrint; }

void C3DEnclAttachment::ExecuteSelf(MessageT, void* param) {
    if (param == nullptr) {
        return;
    }
    Rect r = *static_cast<const Rect*>(param);
    // A negative inset grows the rectangle, so the border lies outside the pane: a frame from 10
    // to 50 becomes 8 to 52.
    InsetRect(&r, -2, -2);
    StClipKeeper clip;
    StColorPenState keep;
    // Without a clip as wide as the grown rectangle, lines outside the pane's own clip would not
    // show. The old clip must already be in the keeper.
    ClipRect(&r);
    PenNormal();
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    RGBColor colour = UGAColorRamp::GetColor(9);
    RGBForeColor(&colour);
    Line(r.left, r.top, static_cast<SInt16>(r.right - 2), r.top);
    Line(r.left, r.top, r.left, static_cast<SInt16>(r.bottom - 2));
    colour = UGAColorRamp::GetColor(0);
    RGBForeColor(&colour);
    // The pen hangs right and below its point, so the last column of a rectangle ending at 52 is
    // 51. These lines stop one pixel short of the top right and bottom left corners, as the first
    // two do, which leaves both corners untouched.
    Line(static_cast<SInt16>(r.right - 1), static_cast<SInt16>(r.bottom - 1), static_cast<SInt16>(r.right - 1),
         static_cast<SInt16>(r.top + 1));
    Line(static_cast<SInt16>(r.right - 1), static_cast<SInt16>(r.bottom - 1), static_cast<SInt16>(r.left + 1),
         static_cast<SInt16>(r.bottom - 1));
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    InsetRect(&r, 1, 1);
    FrameRect(&r);
}

CShadowAttachment::CShadowAttachment(const PenState* pen, const RGBColor* fore, const RGBColor* back,
                                     bool executeHost)
    : LAttachment(msg_DrawOrPrint, executeHost), mPenState(pen != nullptr ? *pen : DefaultPen()) {
    mPenPattern = mPenState.pnPat;
    if (fore != nullptr) {
        mForeColor = *fore;
    }
    if (back != nullptr) {
        mBackColor = *back;
    }
}

CShadowAttachment::CShadowAttachment(LStream* stream) : LAttachment(stream), mPenState(DefaultPen()) {
    // Replaces the message set up by the stream constructor of the base, so a layout cannot attach
    // the fill to another message.
    mMessage = msg_DrawOrPrint;
    SInt16 patternIndex = 0;
    *stream >> mPenState.pnSize.v >> mPenState.pnSize.h >> mPenState.pnMode >> patternIndex;
    *stream >> mForeColor.red >> mForeColor.green >> mForeColor.blue;
    *stream >> mBackColor.red >> mBackColor.green >> mBackColor.blue;
    mPenState.pnPat = StandardPattern(patternIndex);
    mPenPattern = mPenState.pnPat;
}

Rect CShadowAttachment::PaintFill(const Rect& frame) {
    // The pattern is held apart from the pen state and copied in here, so one given to
    // SetPenPattern shows from the next painting on.
    mPenState.pnPat = mPenPattern;
    ::SetPenState(&mPenState);
    RGBForeColor(&mForeColor);
    RGBBackColor(&mBackColor);
    Rect r = frame;
    // The pen size only sets the margin here: a 1 by 1 pen turns a frame of 0 to 100 into 1 to 99.
    InsetRect(&r, mPenState.pnSize.h, mPenState.pnSize.v);
    PaintRect(&r);
    return r;
}

void CShadowAttachment::ExecuteSelf(MessageT, void* param) {
    if (param == nullptr) {
        return;
    }
    StColorPenState keep;
    PaintFill(*static_cast<const Rect*>(param));
}

void CPaintAttachment::ExecuteSelf(MessageT, void* param) {
    if (param == nullptr) {
        return;
    }
    StColorPenState keep;
    const Rect r = PaintFill(*static_cast<const Rect*>(param));

    HSLColor hsl;
    RGB2HSL(&mForeColor, &hsl);
    // The lighter edge overwrites the lightness in hsl, so the original is kept for the darker
    // one.
    const SmallFract lightness = hsl.lightness;
    RGBColor edge;
    // The step is 8192, an eighth of the 16-bit range. A lightness of 32768 gives edges of 40960
    // and 24576. At 57343 the sum is exactly 65535, and anything higher would wrap round to dark,
    // hence the cap.
    hsl.lightness = lightness > 57343 ? 65535 : static_cast<SmallFract>(lightness + 8192);
    HSL2RGB(&hsl, &edge);
    RGBForeColor(&edge);
    MoveTo(r.left, r.bottom);
    LineTo(r.left, r.top);
    LineTo(r.right, r.top);

    // Below 8192 the subtraction would wrap to a very light value, so the edge stops at 0.
    hsl.lightness = lightness <= 8191 ? 0 : static_cast<SmallFract>(lightness - 8192);
    HSL2RGB(&hsl, &edge);
    RGBForeColor(&edge);
    // Starting one pixel in, and ending one pixel below the top, leaves the two shared corners to
    // the lighter edge. The lines at r.right and r.bottom fall just past the fill, in the margin
    // left by the inset.
    MoveTo(static_cast<SInt16>(r.left + 1), r.bottom);
    LineTo(r.right, r.bottom);
    LineTo(r.right, static_cast<SInt16>(r.top + 1));
}
