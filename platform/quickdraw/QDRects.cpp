/*
 * Does rectangle arithmetic on 16-bit edges, with EmptyRect as the common test for emptiness.
 * OffsetRect and InsetRect ignore a null rect; the other functions need valid pointers.
 */
#include "QDRects.h"

#include <algorithm>

namespace {

// Sums of two SInt16 values are made in int, and one that does not fit wraps here: 32767 + 1
// becomes -32768.
SInt16 Narrow(int value) {
    return static_cast<SInt16>(value);
}

}  // namespace

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    if (r == nullptr) return;
    *r = Rect{Narrow(r->top + dv), Narrow(r->left + dh), Narrow(r->bottom + dv), Narrow(r->right + dh)};
}

void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    if (r == nullptr) return;
    *r = Rect{Narrow(r->top + dv), Narrow(r->left + dh), Narrow(r->bottom - dv), Narrow(r->right - dh)};
    // An inset that leaves nothing gives the empty rect, as QuickDraw does.
    if (EmptyRect(r)) *r = Rect{0, 0, 0, 0};
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* result) {
    const Rect common{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                      std::min(a->right, b->right)};
    // Rects that only touch do not meet: 0..10 and 10..20 share left 10 and right 10, which is
    // empty. Both operands have been read by now, so result may be one of them.
    const bool meet = !EmptyRect(&common);
    *result = meet ? common : Rect{0, 0, 0, 0};
    return meet;
}

void UnionRect(const Rect* a, const Rect* b, Rect* result) {
    // An empty operand is left out, since its edges would stretch the union: a zero rect joined
    // with 50..60 would start at 0.
    if (EmptyRect(a)) {
        *result = *b;
        return;
    }
    if (EmptyRect(b)) {
        *result = *a;
        return;
    }
    *result = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                   std::max(a->right, b->right)};
}

Boolean PtInRect(Point point, const Rect* r) {
    return point.h >= r->left && point.h < r->right && point.v >= r->top && point.v < r->bottom;
}

Boolean EqualRect(const Rect* a, const Rect* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean EmptyRect(const Rect* r) {
    return r->right <= r->left || r->bottom <= r->top;
}
