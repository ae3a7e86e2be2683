/*
 * Copies bytes with memmove after refusing null pointers and counts below one.
 */
#include "CarbonMemory.h"

#include <cstddef>
#include <cstring>

void BlockMove(const void* src, void* dst, Size count) {
    if (count <= 0 || src == nullptr || dst == nullptr) return;
    std::memmove(dst, src, static_cast<std::size_t>(count));
}
