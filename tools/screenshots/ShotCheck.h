// The check of what a screenshot renderer wrote into its folder: every shot it listed (ShotRecord.h) must be a PNG
// of its window's size as the window's layout gives it, whose content inside the window's frame is not one colour
// all over, and every PNG in the folder must be listed.
#pragma once

#include <QDir>
#include <QImage>
#include <QStringList>

#include "ShotRecord.h"

namespace tarn_shots {

// The faults of one shot, one sentence each; none when the PNG shows its window whole and drawn.
QStringList CheckShot(const QImage& image, const ShotRecord& record);

struct FolderCheck {
    qsizetype shots = 0;
    QStringList faults;
};
// Every shot listed in the folder, and the PNG files nobody listed.
FolderCheck CheckFolder(const QDir& folder);

}  // namespace tarn_shots
