// Text that shows and does nothing else: a caption (one line, clipped to its frame) and static text (the same,
// kept under its own class id). Its text is Mac Roman as a descriptor; given as a Unicode descriptor it keeps
// and shows every character.
#pragma once

#include <string>

#include "LPane.h"

class LCaption : public LPane {
public:
    static constexpr ClassIDT class_ID = 0x63617074;  // 'capt'

    LCaption(const SPaneInfo& info, const std::string& text, ResIDT textTraits = 0);
    // From a layout (PPobLayout::Caption): the text and the text traits id.
    explicit LCaption(LStream* stream);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param descriptor) override;
    void SetCFDescriptor(CFStringRef descriptor) override;
    CFStringRef CopyCFDescriptor() const override;
    ResIDT GetTextTraitsID() const { return mTextTraits; }
    void SetTextTraitsID(ResIDT id) { mTextTraits = id; }

protected:
    void DrawSelf() override;

    std::string mText;  // UTF-8
    ResIDT mTextTraits = 0;
};

class LStaticText : public LCaption {
public:
    static constexpr ClassIDT class_ID = 0x73747874;  // 'stxt'
    using LCaption::LCaption;
};
