// The widget sample as a program. With a folder argument it renders the window to "widgets_window.png" and the
// node box's tool tip to "widgets_tool_tip.png" there (the screenshots target); without one it opens the window
// for a person and runs until it is closed.
#include <cstdio>

#include <QApplication>
#include <QDir>

#include "Answerer.h"
#include "CToolTip.h"
#include "Display.h"
#include "LHintMouseTracker.h"
#include "QuitOnCloseApp.h"
#include "UQDGlobals.h"
#include "WidgetSampleWindow.h"
#include "WindowShots.h"
#include "detail/WindowWidget.h"

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "patchbay_widgets_sample: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return platform::kNoDisplayExitStatus;
    }
    QApplication qt(argc, argv);
    UQDGlobals::InitializeToolbox();
    widgetsample::RegisterArtwork();
    QuitOnCloseApp app;
    if (argc > 1) {
        platform::answerer::setMode(platform::answerer::Mode::Scripted);
        LWindow* window = widgetsample::MakeSampleWindow(&app);
        QCoreApplication::processEvents();
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        bool saved = tarn_shots::SaveWidget(folder, QStringLiteral("widgets_window.png"), window->GetWidget());
        widgetsample::OpenNodeTip(window);
        QCoreApplication::processEvents();
        if (CToolTipWindow* tip = CToolTipWindow::sToolTipWin) {
            saved = tarn_shots::SaveWidget(folder, QStringLiteral("widgets_tool_tip.png"), tip->GetWidget()) && saved;
            tip->DoClose();
        }
        delete window;
        return saved ? 0 : 1;
    }
    platform::answerer::setMode(platform::answerer::Mode::Person);
    LHintMouseTracker tracker;
    tracker.SetOverlapSearch(false);
    tracker.StartRepeating();
    widgetsample::MakeSampleWindow(&app);
    app.Run();
    return 0;
}
