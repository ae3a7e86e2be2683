// The board's image behind IROMImageIO for tests: reads and writes act on a 512-byte image and are logged;
// a read or write can be made to fail or to move another count than asked.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "CSRROMImage.h"
#include "MacErrors.h"

namespace wv9test {

struct SImageRead {
    UInt32 offset;
    UInt32 size;
    bool operator==(const SImageRead&) const = default;
};

struct SImageWrite {
    UInt32 offset;
    UInt32 value;
    bool operator==(const SImageWrite&) const = default;
};

class FakeROMImageIO : public wv9::IROMImageIO {
public:
    explicit FakeROMImageIO(const std::array<UInt8, 512>& image, UInt32 maxBytesPerRead = 128)
        : board(image), maxRead(maxBytesPerRead) {}

    OSStatus ReadImage(UInt32 offset, UInt32* size, UInt8* buffer) override {
        reads.push_back({offset, *size});
        if (readStatus) return *readStatus;
        const UInt32 asked = *size;
        if (readMoves) *size = *readMoves;
        if (readAtMost) *size = std::min(*size, *readAtMost);
        std::memcpy(buffer, board.data() + offset, std::min(asked, *size));
        return noErr;
    }
    OSStatus WriteImageQuadlet(UInt32 offset, UInt32 value) override {
        if (writes.size() == failWriteAt) return writeStatus;
        writes.push_back({offset, value});
        for (int i = 0; i < 4; ++i) board[offset + static_cast<UInt32>(i)] = static_cast<UInt8>(value >> (24 - 8 * i));
        return noErr;
    }
    UInt32 MaxBytesPerRead() const override { return maxRead; }
    bool IsUnderControl() const override { return underControl; }

    std::array<UInt8, 512> board;
    UInt32 maxRead;
    bool underControl = true;
    std::optional<OSStatus> readStatus;
    std::optional<UInt32> readMoves;  // bytes each read reports it moved (it copies no more than asked)
    std::optional<UInt32> readAtMost;  // the board moves no more than this per read
    std::size_t failWriteAt = ~std::size_t{0};  // the write (counted from 0) that fails with writeStatus
    OSStatus writeStatus = noErr;
    std::vector<SImageRead> reads;
    std::vector<SImageWrite> writes;
};

}  // namespace wv9test
