#include "UnitKeys.h"

namespace tarn_test::studios {

namespace {

// IEEE 1212: the first quadlet gives the bus-information block's length in its top byte; a directory's first
// quadlet its length in entries in the top half; an entry has its key (two type bits, six id bits) in the top byte
// and its value in the low 24 bits, a directory entry's value being the offset in quadlets from the entry.
constexpr unsigned kInfoLengthShift = 24;
constexpr unsigned kDirectoryLengthShift = 16;
constexpr unsigned kKeyShift = 24;
constexpr std::uint32_t kValueMask = 0xFFFFFF;
constexpr std::uint32_t kUnitDirectoryKey = 0xD1;
constexpr std::uint32_t kVendorKey = 0x38;
constexpr std::uint32_t kModelKey = 0x39;

// The entries of the directory at the index, each with its index; none where it does not fit the ROM.
std::vector<std::size_t> entriesAt(const std::vector<std::uint32_t>& rom, std::size_t at) {
    if (at >= rom.size()) return {};
    const std::size_t length = rom[at] >> kDirectoryLengthShift;
    if (at + length >= rom.size()) return {};
    std::vector<std::size_t> entries;
    for (std::size_t i = 1; i <= length; ++i) entries.push_back(at + i);
    return entries;
}

}  // namespace

std::optional<UnitKeys> unitKeysOf(const std::vector<std::uint32_t>& rom) {
    if (rom.empty()) return std::nullopt;
    const std::size_t root = 1 + (rom[0] >> kInfoLengthShift);
    for (std::size_t entry : entriesAt(rom, root)) {
        if (rom[entry] >> kKeyShift != kUnitDirectoryKey) continue;
        std::optional<std::uint32_t> vendor;
        std::optional<std::uint32_t> model;
        for (std::size_t key : entriesAt(rom, entry + (rom[entry] & kValueMask))) {
            if (rom[key] >> kKeyShift == kVendorKey) vendor = rom[key] & kValueMask;
            if (rom[key] >> kKeyShift == kModelKey) model = rom[key] & kValueMask;
        }
        if (vendor && model) return UnitKeys{*vendor, *model};
    }
    return std::nullopt;
}

}  // namespace tarn_test::studios
