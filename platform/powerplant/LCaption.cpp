#include "LCaption.h"

#include <algorithm>

#include "LStream.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "QDText.h"

LCaption::LCaption(const SPaneInfo& info, const std::string& text, ResIDT textTraits)
    : LPane(info), mText(text), mTextTraits(textTraits) {}

LCaption::LCaption(LStream* stream) : LPane(stream) {
    mText = stream->ReadPString();
    *stream >> mTextTraits;
}

StringPtr LCaption::GetDescriptor(Str255 outDescriptor) const {
    const std::size_t n = std::min<std::size_t>(mText.size(), 255);
    outDescriptor[0] = static_cast<UInt8>(n);
    std::copy_n(mText.begin(), n, outDescriptor + 1);
    return outDescriptor;
}

void LCaption::SetDescriptor(ConstStr255Param descriptor) {
    mText.assign(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]);
    Refresh();
}

void LCaption::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    Str255 text;
    GetDescriptor(text);
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    FontInfo info;
    GetFontInfo(&info);
    MoveTo(frame.left, static_cast<SInt16>(frame.top + info.ascent));
    DrawString(text);
}
