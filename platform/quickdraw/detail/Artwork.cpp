#include "detail/Artwork.h"

#include <map>
#include <utility>

namespace platform::qd {

namespace {

struct Art {
    QString path;
    QImage image;
    bool read = false;
};

struct Tables {
    std::map<std::pair<ArtKind, SInt16>, Art> art;
    std::map<SInt16, Point> hotSpots;
    std::map<SInt16, std::vector<RGBColor>> colourTables;
};

Tables& TheTables() {
    static Tables tables;
    return tables;
}

}  // namespace

void RegisterArtPath(ArtKind kind, SInt16 id, const QString& path) {
    TheTables().art[{kind, id}] = Art{path, QImage(), false};
}

void RegisterArtImage(ArtKind kind, SInt16 id, const QImage& image) {
    TheTables().art[{kind, id}] = Art{QString(), image, true};
}

QImage ArtImage(ArtKind kind, SInt16 id) {
    auto& art = TheTables().art;
    const auto it = art.find({kind, id});
    if (it == art.end()) return QImage();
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
    return it != tables.end() ? it->second : std::vector<RGBColor>();
}

void ForgetArtwork() {
    TheTables() = Tables();
}

}  // namespace platform::qd
