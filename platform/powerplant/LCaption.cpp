#include "LCaption.h"

#include <algorithm>

#include "LStream.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "QDText.h"
#include "UDrawingState.h"
#include "TarnCFStringText.h"

LCaption::LCaption(const SPaneInfo& info, const std::string& text, ResIDT textTraits)
    : LPane(info), mText(TarnUTF8OfMacRoman(text)), mTextTraits(textTraits) {}

LCaption::LCaption(LStream* stream) : LPane(stream) {
    mText = TarnUTF8OfMacRoman(stream->ReadPString());
    *stream >> mTextTraits;
}

StringPtr LCaption::GetDescriptor(Str255 outDescriptor) const {
    const std::string text = TarnMacRomanOf(mText);
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    outDescriptor[0] = static_cast<UInt8>(n);
    std::copy_n(text.begin(), n, outDescriptor + 1);
    return outDescriptor;
}

void LCaption::SetDescriptor(ConstStr255Param descriptor) {
    mText = TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]));
    Refresh();
}

void LCaption::SetCFDescriptor(CFStringRef descriptor) {
    mText = TarnUTF8Of(descriptor);
    Refresh();
}

CFStringRef LCaption::CopyCFDescriptor() const { return TarnCFStringCreateWithText(mText); }

void LCaption::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    // The caption's text traits (font, size, face, mode and colour) when it names some; else the system font in
    // the port's colours.
    if (mTextTraits != 0) {
        UTextTraits::SetPortTextTraits(mTextTraits);
    } else {
        TextFont(0);
        TextSize(12);
        TextFace(normal);
    }
    FontInfo info;
    GetFontInfo(&info);
    const SInt16 lineHeight = static_cast<SInt16>(info.ascent + info.descent + info.leading);
    const SInt16 width = static_cast<SInt16>(frame.right - frame.left);
    // Word-wrapped to the frame's width, a carriage return starting a new line; a word wider than the frame gets
    // a line of its own. Lines below the frame are not drawn.
    const std::string& text = mText;
    std::size_t start = 0;
    SInt16 baseline = static_cast<SInt16>(frame.top + info.ascent);
    while (start < text.size() && baseline - info.ascent < frame.bottom) {
        std::size_t end = start;
        std::size_t lineEnd = start;
        while (end < text.size() && text[end] != '\r') {
            std::size_t wordEnd = text.find_first_of(" \r", end + 1);
            if (wordEnd == std::string::npos) wordEnd = text.size();
            const SInt16 w = TarnTextWidthUTF8(text.data() + start, wordEnd - start);
            if (w > width && lineEnd > start) break;
            lineEnd = end = wordEnd;
        }
        MoveTo(frame.left, baseline);
        TarnDrawTextUTF8(text.data() + start, lineEnd - start);
        start = lineEnd;
        while (start < text.size() && text[start] == ' ') ++start;
        if (start < text.size() && text[start] == '\r') ++start;
        baseline = static_cast<SInt16>(baseline + lineHeight);
    }
}
