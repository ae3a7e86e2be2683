/*
 * Answers lookups of images, hot spots and colour tables by 16-bit id from one set of tables that
 * the Register calls fill. Images and colour tables not found there are asked of the resource
 * source, whose bytes are decoded on each call and not stored; hot spots have no such fallback. A
 * registration therefore hides the source's resource of the same id, and a later one for the same
 * key replaces it.
 */
#include "detail/Artwork.h"

#include <map>
#include <utility>

#include "TarnQuickDraw.h"

namespace platform::qd {

namespace {

struct Art {
    QString path;
    QImage image;
    // Set after the first attempt to load path, even a failed one, so an unreadable file gives a
    // null image until registered anew.
    bool read = false;
};

struct Tables {
    std::map<std::pair<ArtKind, SInt16>, Art> art;
    std::map<SInt16, Point> hotSpots;
    std::map<SInt16, std::vector<RGBColor>> colourTables;
};

Tables& TheTables() {
    // Built on the first call, so registrations made during static initialisation of other sources
    // find it ready.
    static Tables tables;
    return tables;
}

TarnQDResourceSource gSource = nullptr;

constexpr OSType FourCC(const char (&code)[5]) {
    return (static_cast<OSType>(static_cast<UInt8>(code[0])) << 24) |
           (static_cast<OSType>(static_cast<UInt8>(code[1])) << 16) |
           (static_cast<OSType>(static_cast<UInt8>(code[2])) << 8) | static_cast<OSType>(static_cast<UInt8>(code[3]));
}

// The Mac's 'clut' layout: a 4-byte seed, 2-byte flags, a 2-byte entry count minus one, then 8 bytes an entry.
constexpr std::size_t kClutHeader = 8;
constexpr std::size_t kClutEntry = 8;

UInt16 BigEndian16(const std::vector<UInt8>& bytes, std::size_t at) {
    return static_cast<UInt16>((bytes[at] << 8) | bytes[at + 1]);
}

std::vector<RGBColor> ParseColorTable(const std::vector<UInt8>& bytes) {
    if (bytes.size() < kClutHeader) return {};
    // The field holds the last index: 0x00FF gives 256 entries and needs 2056 bytes. 0xFFFF reads
    // as -1, and adding 1 wraps to 0; 0xFFFE wraps to a huge value; both fail the test below.
    const std::size_t count = static_cast<std::size_t>(static_cast<SInt16>(BigEndian16(bytes, 6))) + 1;
    // A negative or too large count, or missing entries, is not a colour table.
    if (count == 0 || count > 0x8000 || bytes.size() < kClutHeader + count * kClutEntry) return {};
    std::vector<RGBColor> colours;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kClutHeader + i * kClutEntry;
        // An entry's first two bytes are skipped; the colour is in the other six, high byte first.
        colours.push_back(RGBColor{BigEndian16(bytes, at + 2), BigEndian16(bytes, at + 4), BigEndian16(bytes, at + 6)});
    }
    return colours;
}

}  // namespace

void RegisterArtPath(ArtKind kind, SInt16 id, const QString& path) {
    TheTables().art[{kind, id}] = Art{path, QImage(), false};
}

void RegisterArtImage(ArtKind kind, SInt16 id, const QImage& image) {
    TheTables().art[{kind, id}] = Art{QString(), image, true};
}

OSType ResourceTypeOf(ArtKind kind) {
    switch (kind) {
    case ArtKind::picture:
        return FourCC("PICT");
    case ArtKind::colorIcon:
        return FourCC("cicn");
    case ArtKind::cursor:
        break;
    }
    return FourCC("CURS");
}

std::optional<std::vector<UInt8>> SourceBytes(OSType type, SInt16 id) {
    if (gSource == nullptr) return std::nullopt;
    UInt32 count = 0;
    const void* bytes = gSource(type, id, &count);
    if (bytes == nullptr) return std::nullopt;
    const auto* first = static_cast<const UInt8*>(bytes);
    // Copied, so the result does not depend on how long the source keeps its buffer.
    return std::vector<UInt8>(first, first + count);
}

QImage ArtImage(ArtKind kind, SInt16 id) {
    auto& art = TheTables().art;
    const auto it = art.find({kind, id});
    if (it == art.end()) {
        const auto bytes = SourceBytes(ResourceTypeOf(kind), id);
        return bytes ? QImage::fromData(bytes->data(), static_cast<int>(bytes->size())) : QImage();
    }
    if (!it->second.read) {
        it->second.image = QImage(it->second.path);
        it->second.read = true;
    }
    return it->second.image;
}

void RegisterHotSpot(SInt16 cursorId, Point hotSpot) {
    TheTables().hotSpots[cursorId] = hotSpot;
}

Point HotSpot(SInt16 cursorId) {
    const auto& spots = TheTables().hotSpots;
    const auto it = spots.find(cursorId);
    return it != spots.end() ? it->second : Point{0, 0};
}

void RegisterColorTable(SInt16 id, std::vector<RGBColor> colours) {
    TheTables().colourTables[id] = std::move(colours);
}

std::vector<RGBColor> ColorTableOf(SInt16 id) {
    const auto& tables = TheTables().colourTables;
    const auto it = tables.find(id);
    if (it != tables.end()) return it->second;
    const auto bytes = SourceBytes(FourCC("clut"), id);
    return bytes ? ParseColorTable(*bytes) : std::vector<RGBColor>();
}

void ForgetArtwork() {
    // The resource source stays set, so later lookups still reach it.
    TheTables() = Tables();
}

}  // namespace platform::qd

void TarnQDSetResourceSource(TarnQDResourceSource source) {
    platform::qd::gSource = source;
}
