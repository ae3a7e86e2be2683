// Attachments that draw for their pane on the draw message (811, the parameter is the pane's frame): a sunken
// three-dimensional border, a painted fill with a raised bevel (a node box's colour) and a plain fill (its shadow).
#pragma once

#include "LAttachment.h"
#include "QuickDrawTypes.h"

class C3DEnclAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 0x33444563;  // '3DEc'

    explicit C3DEnclAttachment(bool executeHost = true);
    explicit C3DEnclAttachment(LStream* stream);

protected:
    void ExecuteSelf(MessageT message, void* param) override;
};

// Fills the frame, inset by the pen size, with the pen's pattern in the fore colour.
class CShadowAttachment : public LAttachment {
public:
    // Null pen or colours take the defaults: pen (1, 1), pattern copy, black pattern; black on white.
    CShadowAttachment(const PenState* pen, const RGBColor* fore, const RGBColor* back, bool executeHost = true);
    // From a layout: the attachment's data, then pen size (vertical, horizontal), pen mode, pattern index (0 dark
    // grey, 1 light grey, 2 grey, 3 black, 4 white; any other index is black), fore and back red, green, blue.
    explicit CShadowAttachment(LStream* stream);

    void SetForeColor(RGBColor colour) { mForeColor = colour; }
    void SetBackColor(RGBColor colour) { mBackColor = colour; }
    void SetPenPattern(Pattern pattern) { mPenPattern = pattern; }
    const PenState& GetPenState() const { return mPenState; }
    const Pattern& GetPenPattern() const { return mPenPattern; }

protected:
    void ExecuteSelf(MessageT message, void* param) override;
    // Paints the inset frame with the attachment's pen and colours; the port's pen and colours are not restored.
    // Answers the painted rectangle.
    Rect PaintFill(const Rect& frame);

    PenState mPenState;
    Pattern mPenPattern;
    RGBColor mForeColor = {0, 0, 0};
    RGBColor mBackColor = {0xFFFF, 0xFFFF, 0xFFFF};
};

// The fill, then a bevel: a lighter edge along the left and top, a darker one along the bottom and right.
class CPaintAttachment : public CShadowAttachment {
public:
    static constexpr ClassIDT class_ID = 0x43504174;  // 'CPAt'

    CPaintAttachment(const PenState* pen, const RGBColor* fore, const RGBColor* back, bool executeHost = true)
        : CShadowAttachment(pen, fore, back, executeHost) {}
    explicit CPaintAttachment(LStream* stream) : CShadowAttachment(stream) {}

protected:
    void ExecuteSelf(MessageT message, void* param) override;
};
