// What every patchbay screenshot program shares: its start (a display, the output folder, Qt, the toolbox with
// scripted answers) and writing a window as PNG.
#pragma once

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QDir>

#include "Answerer.h"
#include "Display.h"
#include "LWindow.h"
#include "UQDGlobals.h"
#include "WindowShots.h"
#include "detail/WindowWidget.h"

namespace patchbay_test {

// Says why and stops without a display or an output folder; otherwise starts Qt and the toolbox with scripted
// answers and runs render(folder). The program's exit status: 0 when render wrote everything, 1 when not.
inline int RunScreenshots(int argc, char** argv, const char* program, const std::function<bool(const QDir&)>& render) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "%s: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n", program);
        return platform::kNoDisplayExitStatus;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", program);
        return 2;
    }
    QApplication qt(argc, argv);
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    UQDGlobals::InitializeToolbox();
    return render(QDir(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}

// Draws the window as it stands and writes it into the folder; says so on standard error when it could not.
inline bool SaveWindow(LWindow* window, const QDir& folder, const QString& name) {
    window->UpdatePort();
    QCoreApplication::processEvents();
    return tarn_shots::SaveWidget(folder, name, window->GetWidget());
}

}  // namespace patchbay_test
