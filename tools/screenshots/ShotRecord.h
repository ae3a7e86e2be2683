// One line of a renderer's list of shots: the PNG file, the size of the window it shows as the window's layout
// gives it, where the window's content lies inside its frame and title bar, and what the size was read from.
#pragma once

#include <optional>

#include <QRect>
#include <QSize>
#include <QString>

namespace tarn_shots {

// The list every renderer adds to, one record a line, in the folder it writes its PNG files to.
inline constexpr const char* kListFile = "shots.txt";

struct ShotRecord {
    QString file;
    // The window's size as its layout gives it: its form, its pane tree, or what it holds.
    QSize window;
    // Where the window's content lies in the image: inside the frame and title bar it draws around it.
    QRect content;
    // What the size was read from, for the check's messages.
    QString layout;
};

// "<file>\t<width>\t<height>\t<content left>\t<top>\t<width>\t<height>\t<layout>"
QString ToLine(const ShotRecord& record);
// Nothing when the line is not such a record.
std::optional<ShotRecord> FromLine(const QString& line);

}  // namespace tarn_shots
