// The widget sample as a program. With a folder argument it renders the window to "widgets_window.png" and the
// node box's tool tip to "widgets_tool_tip.png" there (the screenshots target); without one it opens the window
// for a person and runs until it is closed.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "Answerer.h"
#include "CToolTip.h"
#include "LApplication.h"
#include "LHintMouseTracker.h"
#include "UQDGlobals.h"
#include "WidgetSampleWindow.h"
#include "detail/WindowWidget.h"

namespace {

// Quits when its window closes.
class SampleApp : public LApplication {
public:
    bool AllowSubRemoval(LCommander*) override {
        mState = programState_Quitting;
        return true;
    }
};

bool hasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "patchbay_widgets_sample: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return 2;
    }
    QApplication qt(argc, argv);
    UQDGlobals::InitializeToolbox();
    widgetsample::RegisterArtwork();
    SampleApp app;
    if (argc > 1) {
        platform::answerer::setMode(platform::answerer::Mode::Scripted);
        LWindow* window = widgetsample::MakeSampleWindow(&app);
        QCoreApplication::processEvents();
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        bool saved = window->GetWidget()->grab().save(folder.filePath(QStringLiteral("widgets_window.png")));
        widgetsample::OpenNodeTip(window);
        QCoreApplication::processEvents();
        if (CToolTipWindow* tip = CToolTipWindow::sToolTipWin) {
            saved = tip->GetWidget()->grab().save(folder.filePath(QStringLiteral("widgets_tool_tip.png"))) && saved;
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
