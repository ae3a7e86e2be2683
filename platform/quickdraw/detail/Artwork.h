// The program's artwork and colour tables by resource id.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "QuickDrawTypes.h"

namespace platform::qd {

enum class ArtKind { picture, colorIcon, cursor };

void RegisterArtPath(ArtKind kind, SInt16 id, const QString& path);
void RegisterArtImage(ArtKind kind, SInt16 id, const QImage& image);
// The image of an id, read on first use; a null image when the id is unknown or its file cannot be read.
QImage ArtImage(ArtKind kind, SInt16 id);

void RegisterHotSpot(SInt16 cursorId, Point hotSpot);
Point HotSpot(SInt16 cursorId);

void RegisterColorTable(SInt16 id, std::vector<RGBColor> colours);
// Empty when the id is unknown.
std::vector<RGBColor> ColorTableOf(SInt16 id);

void ForgetArtwork();

// Cursor handles already given out stay valid, but later calls read the registrations anew.
void RetireCursors();

}  // namespace platform::qd
