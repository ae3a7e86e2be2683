// How a screenshot renderer writes a window: the PNG file, and a line in the folder's list of shots naming the
// file and the size of the window it shows, so that the check run by ctest can tell a window that was drawn from
// one that is missing, cut, scaled or blank.
#pragma once

#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

namespace tarn_shots {

// The list every renderer adds to: one line per shot, "<file>\t<width>\t<height>".
inline constexpr const char* kListFile = "shots.txt";

// Writes image as folder/name and lists it with the size of the window it shows. Says so on standard error and
// answers false when either could not be written.
bool Save(const QDir& folder, const QString& name, const QImage& image, QSize windowSize);
// The window as it stands (its grab), listed with the window's own size.
bool SaveWidget(const QDir& folder, const QString& name, QWidget* window);

}  // namespace tarn_shots
