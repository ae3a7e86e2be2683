// How a screenshot renderer writes a window: the PNG file, and a record in the folder's list of shots (ShotRecord.h)
// naming the file, the size of the window as the window's layout gives it and where its content lies inside its
// frame, so that the check run by ctest can tell a window that was drawn from one that is missing, cut, scaled or
// blank.
#pragma once

#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>

class QWidget;
namespace detail {
class WindowWidget;
}

namespace tarn_shots {

// Each writes image as folder/name and adds its record to the folder's list; each says so on standard error and
// answers false when either could not be written.

// An image the renderer put together (a menu under its menu bar, a status item above its menu): listed with the
// size of the windows it shows, all of it content.
bool Save(const QDir& folder, const QString& name, const QImage& image, QSize windowSize);
// A Qt window as it stands (its grab): listed with the size its form (.ui file) lays it out at when it was made
// from one, else the size its own layout asks for at least; its content lies inside its frame, if it has one.
bool SaveWidget(const QDir& folder, const QString& name, QWidget* window);
// A window of the PowerPlant stand-in as it stands: it draws its frame and title bar around its port, so it is
// listed with the size of the window's pane tree inside them, and its port as its content.
bool SaveWidget(const QDir& folder, const QString& name, detail::WindowWidget* window);

}  // namespace tarn_shots
