// libFuzzer target for the configuration-ROM image rewrite: the input is the board's 512-byte image (shorter
// inputs are padded with zeros), then the host's identity. Whatever the image holds, the walk stays inside it,
// and the board sees writes only of quadlets inside the image and only when the walk recognised its layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CSRROMImage.h"
#include "MacErrors.h"
#include "ROMImageLayout.h"

namespace {

class ImageIO : public wv9::IROMImageIO {
public:
    explicit ImageIO(const UInt8* image) : m_image(image) {}
    OSStatus ReadImage(UInt32 offset, UInt32* size, UInt8* buffer) override {
        if (offset + *size > wv9::kROMImageBytes) std::abort();
        std::memcpy(buffer, m_image + offset, *size);
        return noErr;
    }
    OSStatus WriteImageQuadlet(UInt32 offset, UInt32) override {
        if (offset % 4 != 0 || offset + 4 > wv9::kROMImageBytes) std::abort();
        ++writes;
        return noErr;
    }
    UInt32 MaxBytesPerRead() const override { return 64; }
    bool IsUnderControl() const override { return true; }
    int writes = 0;

private:
    const UInt8* m_image;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An image in a heap buffer of exactly 512 bytes, so a walk past it is caught.
    std::unique_ptr<UInt8[]> image(new UInt8[wv9::kROMImageBytes]());
    std::memcpy(image.get(), data, std::min<std::size_t>(size, wv9::kROMImageBytes));
    // The host's name: what follows the image, up to 32 bytes and not necessarily terminated.
    std::unique_ptr<char[]> name(new char[wv9::kModuleNameBytes]());
    if (size > wv9::kROMImageBytes)
        std::memcpy(name.get(), data + wv9::kROMImageBytes, std::min<std::size_t>(size - wv9::kROMImageBytes, 32));

    ImageIO io(image.get());
    const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, 0x00ABCDEF, name.get());
    if (result.outcome != wv9::ERewrite::kUpdated && io.writes != 0) std::abort();
    if (result.written != (io.writes != 0)) std::abort();
    return 0;
}
