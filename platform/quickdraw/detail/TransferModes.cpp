// The transfer modes as a table. Boolean modes treat black as the set bit, as QuickDraw does on a colour screen:
// with a one-bit source a set bit draws (fore colour, inversion or back colour by mode) and a clear bit leaves the
// pixel alone, except in the copy modes; with a colour source the same rules act on the inverted bits of each
// component, which gives the same result wherever the source is black or white.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "detail/Highlight.h"
#include "detail/Transfer.h"

namespace platform::qd {

namespace {

constexpr QRgb kRgbBits = 0x00FFFFFFu;
constexpr QRgb kOpaque = 0xFF000000u;

struct Context {
    QRgb fore;
    QRgb back;
    QRgb opColor;
    QRgb hilite;
};

// What a set bit of a one-bit source does, and what a clear bit does.
enum class Bit { fore, back, invert, keep, hilite };

struct ModeRow {
    SInt16 mode;
    Bit setBit;
    Bit clearBit;
    bool arithmetic;
    // The same mode for a colour source s over d; returns false when d stays.
    bool (*colour)(QRgb s, QRgb& d, const Context& c);
};

bool CopyOp(QRgb s, QRgb& d, const Context&) {
    d = s;
    return true;
}
// Black set bits: OR of set bits is the AND of the components' bits.
bool OrOp(QRgb s, QRgb& d, const Context&) {
    d = (d & s) | kOpaque;
    return true;
}
bool XorOp(QRgb s, QRgb& d, const Context&) {
    d = (d ^ (~s & kRgbBits)) | kOpaque;
    return true;
}
bool BicOp(QRgb s, QRgb& d, const Context&) {
    d = (d | (~s & kRgbBits)) | kOpaque;
    return true;
}
int Mix(int s, int d, int weight) {
    // weight 0..255: 0 keeps the destination, 255 takes the source.
    return (s * weight + d * (255 - weight) + 127) / 255;
}
bool BlendOp(QRgb s, QRgb& d, const Context& c) {
    d = qRgb(Mix(qRed(s), qRed(d), qRed(c.opColor)), Mix(qGreen(s), qGreen(d), qGreen(c.opColor)),
             Mix(qBlue(s), qBlue(d), qBlue(c.opColor)));
    return true;
}
bool TransparentOp(QRgb s, QRgb& d, const Context& c) {
    if ((s & kRgbBits) == (c.back & kRgbBits)) return false;
    d = s | kOpaque;
    return true;
}
bool AdMinOp(QRgb s, QRgb& d, const Context&) {
    d = qRgb(std::min(qRed(s), qRed(d)), std::min(qGreen(s), qGreen(d)), std::min(qBlue(s), qBlue(d)));
    return true;
}
bool HiliteSwap(QRgb& d, const Context& c) {
    const QRgb rgb = d & kRgbBits;
    if (rgb == (c.back & kRgbBits)) {
        d = c.hilite | kOpaque;
        return true;
    }
    if (rgb == (c.hilite & kRgbBits)) {
        d = c.back | kOpaque;
        return true;
    }
    return false;
}
// A colour source highlights where it is not white.
bool HiliteOp(QRgb s, QRgb& d, const Context& c) {
    return (s & kRgbBits) != kRgbBits && HiliteSwap(d, c);
}

constexpr std::array kModes{
    ModeRow{srcCopy, Bit::fore, Bit::back, false, CopyOp},
    ModeRow{srcOr, Bit::fore, Bit::keep, false, OrOp},
    ModeRow{srcXor, Bit::invert, Bit::keep, false, XorOp},
    ModeRow{srcBic, Bit::back, Bit::keep, false, BicOp},
    ModeRow{patCopy, Bit::fore, Bit::back, false, CopyOp},
    ModeRow{patOr, Bit::fore, Bit::keep, false, OrOp},
    ModeRow{patXor, Bit::invert, Bit::keep, false, XorOp},
    ModeRow{patBic, Bit::back, Bit::keep, false, BicOp},
    ModeRow{blend, Bit::fore, Bit::back, true, BlendOp},
    ModeRow{transparent, Bit::fore, Bit::keep, true, TransparentOp},
    ModeRow{adMin, Bit::fore, Bit::back, true, AdMinOp},
    ModeRow{hilite, Bit::hilite, Bit::keep, false, HiliteOp},
};
constexpr ModeRow kHighlightRow{hilite, Bit::hilite, Bit::keep, false, HiliteOp};

const ModeRow& RowOf(SInt16 mode) {
    const auto it = std::find_if(kModes.begin(), kModes.end(), [mode](const ModeRow& r) { return r.mode == mode; });
    return it != kModes.end() ? *it : kModes.front();
}

bool IsXorMode(SInt16 mode) {
    return mode == srcXor || mode == patXor;
}

bool PatternBit(const Pattern& p, int x, int y) {
    return (p.pat[y & 7] & (0x80u >> (x & 7))) != 0;
}

// A set or clear bit of a one-bit source applied to d. The arithmetic modes take the bit's colour as their
// source; the boolean modes put it down as it is.
bool ApplyBit(Bit what, const ModeRow& row, QRgb& d, const Context& c) {
    switch (what) {
    case Bit::keep:
        return false;
    case Bit::invert:
        d = (d ^ kRgbBits) | kOpaque;
        return true;
    case Bit::hilite:
        return HiliteSwap(d, c);
    case Bit::fore:
    case Bit::back: {
        const QRgb s = (what == Bit::fore ? c.fore : c.back) | kOpaque;
        if (row.arithmetic) return row.colour(s, d, c);
        d = s;
        return true;
    }
    }
    return false;
}

// The image pixel that lands on port pixel (x, y).
QPoint SourcePixel(const Source& source, int x, int y) {
    const QRect& from = source.from;
    const QRect& to = source.to;
    if (from.size() == to.size()) return QPoint(x, y) - to.topLeft() + from.topLeft();
    const auto scale = [](int at, int toStart, int toLength, int fromStart, int fromLength) {
        return fromStart + static_cast<int>(static_cast<long long>(at - toStart) * fromLength / toLength);
    };
    return QPoint(scale(x, to.left(), to.width(), from.left(), from.width()),
                  scale(y, to.top(), to.height(), from.top(), from.height()));
}

Context ContextOf(const OpaqueGrafPtr& port) {
    return Context{ToQRgb(port.fore), ToQRgb(port.back), ToQRgb(port.opColor), HighlightColour()};
}

// What a bit does to a pixel as one formula, d = ((d & keep) ^ flip) | set, for the bits that need no more than
// that: put a colour, invert, leave alone.
struct BitFormula {
    QRgb keep;
    QRgb flip;
    QRgb set;
};

bool FormulaOf(Bit what, const ModeRow& row, const Context& c, BitFormula& formula) {
    switch (what) {
    case Bit::keep: formula = {0xFFFFFFFFu, 0, 0}; return true;
    case Bit::invert: formula = {0xFFFFFFFFu, kRgbBits, kOpaque}; return true;
    case Bit::fore:
    case Bit::back:
        if (row.arithmetic) return false;
        formula = {0, 0, (what == Bit::fore ? c.fore : c.back) | kOpaque};
        return true;
    case Bit::hilite: return false;
    }
    return false;
}

// A pattern in a mode whose bits are formulas, the usual drawing: each pixel takes its bit's formula, with no
// test where the coverage is whole. The same pixels as ApplyBit gives.
bool RunPatternFormulas(OpaqueGrafPtr& port, const Coverage& coverage, const Pattern& pattern, const ModeRow& row,
                        const Context& c, const QRect& box) {
    BitFormula set{};
    BitFormula clear{};
    if (!FormulaOf(row.setBit, row, c, set) || !FormulaOf(row.clearBit, row, c, clear)) return false;
    const bool bitsAlike = set.keep == clear.keep && set.flip == clear.flip && set.set == clear.set;
    const bool whole = coverage.whole();
    const int left = box.left();
    const int right = box.right();
    const auto stride = static_cast<std::size_t>(port.image.bytesPerLine()) / sizeof(QRgb);
    QRgb* line = reinterpret_cast<QRgb*>(port.image.bits()) + static_cast<std::size_t>(box.top()) * stride;
    // A whole box whose bits all act alike (a solid pen, the white back pattern) takes one formula throughout: a
    // vertical line or a thin strip costs a few instructions a row.
    const bool solid = std::all_of(std::begin(pattern.pat), std::end(pattern.pat), [](UInt8 b) { return b == 0xFFu; });
    const bool empty = std::all_of(std::begin(pattern.pat), std::end(pattern.pat), [](UInt8 b) { return b == 0u; });
    if (whole && (bitsAlike || solid || empty)) {
        const BitFormula f = solid ? set : clear;
        if (f.keep == 0 && f.flip == 0) {
            // A colour put down: each row is a fill, a column a store a row.
            for (int y = box.top(); y <= box.bottom(); ++y, line += stride) {
                std::fill(line + left, line + right + 1, f.set);
            }
            return true;
        }
        for (int y = box.top(); y <= box.bottom(); ++y, line += stride) {
            for (int x = left; x <= right; ++x) line[x] = ((line[x] & f.keep) ^ f.flip) | f.set;
        }
        return true;
    }
    for (int y = box.top(); y <= box.bottom(); ++y, line += stride) {
        const unsigned patternRow = pattern.pat[y & 7];
        for (int x = left; x <= right; ++x) {
            if (!whole && !coverage.test(x, y)) continue;
            const BitFormula& f = (patternRow & (0x80u >> (x & 7))) != 0 ? set : clear;
            line[x] = ((line[x] & f.keep) ^ f.flip) | f.set;
        }
    }
    return true;
}

void Run(OpaqueGrafPtr& port, const Coverage& coverage, const Source& source, const ModeRow& row,
         const OpaqueGrafPtr& colours) {
    const Context c = ContextOf(colours);
    const QRect box = Common(coverage.box(), port.image.rect());
    if (box.isEmpty()) return;
    if (source.kind == Source::Kind::pattern && RunPatternFormulas(port, coverage, source.pattern, row, c, box)) {
        return;
    }
    // The image's rows found once (each scanLine call would ask whether the image is shared).
    uchar* const bits = port.image.bits();
    const auto bytesPerLine = static_cast<std::size_t>(port.image.bytesPerLine());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * bytesPerLine);
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!coverage.test(x, y)) continue;
            QRgb& d = line[x];
            if (source.kind == Source::Kind::pattern) {
                const bool bit = PatternBit(source.pattern, x, y);
                ApplyBit(bit ? row.setBit : row.clearBit, row, d, c);
                continue;
            }
            const QPoint at = SourcePixel(source, x, y);
            if (!source.image->rect().contains(at)) continue;
            const QRgb s = source.image->pixel(at);
            if (source.kind == Source::Kind::glyphs) {
                const bool bit = qAlpha(s) >= kHalfAlpha;
                if (bit && source.keepsGlyphColours && (s & kRgbBits) != 0) {
                    const int alpha = qAlpha(s);
                    d = qRgb(Mix(qRed(s), qRed(d), alpha), Mix(qGreen(s), qGreen(d), alpha),
                             Mix(qBlue(s), qBlue(d), alpha));
                    continue;
                }
                ApplyBit(bit ? row.setBit : row.clearBit, row, d, c);
                continue;
            }
            if (source.useAlpha) {
                const int alpha = qAlpha(s);
                d = qRgb(Mix(qRed(s), qRed(d), alpha), Mix(qGreen(s), qGreen(d), alpha),
                         Mix(qBlue(s), qBlue(d), alpha));
                continue;
            }
            row.colour(s | kOpaque, d, c);
        }
    }
}

}  // namespace

// The pattern modes are the source modes with this bit set.
constexpr SInt16 kPatternModeBit = 8;
constexpr SInt16 kLastSourceMode = 7;
constexpr SInt16 kLastPatternMode = 15;

SInt16 ShapeMode(SInt16 penMode) {
    return penMode >= 0 && penMode <= kLastSourceMode ? static_cast<SInt16>(penMode | kPatternModeBit) : penMode;
}

SInt16 CopyMode(SInt16 mode) {
    return mode >= kPatternModeBit && mode <= kLastPatternMode ? static_cast<SInt16>(mode - kPatternModeBit) : mode;
}

Pattern SolidPattern() {
    return Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
}

void Transfer(OpaqueGrafPtr& port, const Coverage& coverage, const Source& source, SInt16 mode) {
    Transfer(port, coverage, source, mode, port);
}

void Transfer(OpaqueGrafPtr& target, const Coverage& coverage, const Source& source, SInt16 mode,
              const OpaqueGrafPtr& colours) {
    const bool highlight = ConsumeHighlight();
    const ModeRow& row = highlight && IsXorMode(mode) ? kHighlightRow : RowOf(mode);
    Run(target, coverage, source, row, colours);
}

void Invert(OpaqueGrafPtr& port, const Coverage& coverage) {
    const bool highlight = ConsumeHighlight();
    Source solid;
    solid.pattern = SolidPattern();
    Run(port, coverage, solid, highlight ? kHighlightRow : RowOf(patXor), port);
}

}  // namespace platform::qd
