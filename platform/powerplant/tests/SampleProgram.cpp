// The sample windows as a program. With a folder argument it renders them to "sample_window.png" and
// "sample_list_window.png" there (the screenshots target); without one it opens them for a person and runs until a
// window is closed.
#include <cstdio>

#include <QApplication>
#include <QDir>

#include "Answerer.h"
#include "Display.h"
#include "SampleListWindow.h"
#include "SampleWindow.h"
#include "QuitOnCloseApp.h"
#include "UQDGlobals.h"
#include "WindowShots.h"
#include "detail/WindowWidget.h"

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "powerplant_sample_window: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return platform::kNoDisplayExitStatus;
    }
    QApplication qt(argc, argv);
    UQDGlobals::InitializeToolbox();
    ppsample::RegisterSampleList();
    QuitOnCloseApp app;
    if (argc > 1) {
        platform::answerer::setMode(platform::answerer::Mode::Scripted);
        LWindow* window = ppsample::MakeSampleWindow(&app);
        QCoreApplication::processEvents();
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        bool saved = tarn_shots::SaveWidget(folder, QStringLiteral("sample_window.png"), window->GetWidget());
        delete window;
        LWindow* list = ppsample::MakeSampleListWindow(&app);
        QCoreApplication::processEvents();
        saved = tarn_shots::SaveWidget(folder, QStringLiteral("sample_list_window.png"), list->GetWidget()) && saved;
        delete list;
        return saved ? 0 : 1;
    }
    platform::answerer::setMode(platform::answerer::Mode::Person);
    ppsample::MakeSampleWindow(&app);
    ppsample::MakeSampleListWindow(&app);
    app.Run();
    return 0;
}
