// The program's artwork and colour tables by resource id.
#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "QuickDrawTypes.h"

namespace platform::qd {

enum class ArtKind { picture, colorIcon, cursor };

// The resource type of each kind.
OSType ResourceTypeOf(ArtKind kind);

void RegisterArtPath(ArtKind kind, SInt16 id, const QString& path);
void RegisterArtImage(ArtKind kind, SInt16 id, const QImage& image);
// The image of an id, read on first use, else the resource source's image; a null image when the id is unknown
// or its file cannot be read.
QImage ArtImage(ArtKind kind, SInt16 id);
// The resource source's bytes for type/id, when it has them.
std::optional<std::vector<UInt8>> SourceBytes(OSType type, SInt16 id);

void RegisterHotSpot(SInt16 cursorId, Point hotSpot);
Point HotSpot(SInt16 cursorId);

void RegisterColorTable(SInt16 id, std::vector<RGBColor> colours);
// Registered here, else read from the resource source's 'clut' bytes; empty when the id is unknown or the bytes
// are not a colour table.
std::vector<RGBColor> ColorTableOf(SInt16 id);

void ForgetArtwork();

// Cursor handles already given out stay valid, but later calls read the registrations anew.
void RetireCursors();

}  // namespace platform::qd
