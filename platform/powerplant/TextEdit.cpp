#include "TextEdit.h"

#include <algorithm>

namespace {

SInt16 clampOffset(SInt32 offset, const TERec& te) {
    return static_cast<SInt16>(std::clamp<SInt32>(offset, 0, static_cast<SInt32>(te.text.size())));
}

}  // namespace

void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    const SInt16 a = clampOffset(selStart, r);
    const SInt16 b = clampOffset(selEnd, r);
    r.selStart = std::min(a, b);
    r.selEnd = std::max(a, b);
}

void TEDelete(TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    r.text.erase(static_cast<std::size_t>(r.selStart), static_cast<std::size_t>(r.selEnd - r.selStart));
    r.selEnd = r.selStart;
}

void TEInsert(const void* text, SInt32 length, TEHandle te) {
    if (te == nullptr || *te == nullptr || length < 0) {
        return;
    }
    TEDelete(te);
    TERec& r = **te;
    const std::size_t room = 32767 - std::min<std::size_t>(r.text.size(), 32767);
    const std::size_t n = std::min(static_cast<std::size_t>(length), room);
    r.text.insert(static_cast<std::size_t>(r.selStart), static_cast<const char*>(text), n);
    r.selStart = static_cast<SInt16>(r.selStart + static_cast<SInt16>(n));
    r.selEnd = r.selStart;
}

void TESetText(const void* text, SInt32 length, TEHandle te) {
    if (te == nullptr || *te == nullptr || length < 0) {
        return;
    }
    TERec& r = **te;
    r.text.assign(static_cast<const char*>(text), std::min<std::size_t>(static_cast<std::size_t>(length), 32767));
    r.selStart = r.selEnd = static_cast<SInt16>(r.text.size());
}

void TEKey(SInt16 key, TEHandle te) {
    if (te == nullptr || *te == nullptr) {
        return;
    }
    TERec& r = **te;
    switch (key) {
        case char_Backspace:
            if (r.selStart == r.selEnd && r.selStart > 0) {
                --r.selStart;
            }
            TEDelete(te);
            break;
        case char_LeftArrow:
            TESetSelect(r.selStart == r.selEnd ? r.selStart - 1 : r.selStart, r.selStart == r.selEnd ? r.selStart - 1 : r.selStart, te);
            break;
        case char_RightArrow:
            TESetSelect(r.selStart == r.selEnd ? r.selEnd + 1 : r.selEnd, r.selStart == r.selEnd ? r.selEnd + 1 : r.selEnd, te);
            break;
        case char_UpArrow:
            TESetSelect(0, 0, te);
            break;
        case char_DownArrow:
            TESetSelect(32767, 32767, te);
            break;
        default: {
            const char c = static_cast<char>(key & 0xFF);
            TEInsert(&c, 1, te);
            break;
        }
    }
}
