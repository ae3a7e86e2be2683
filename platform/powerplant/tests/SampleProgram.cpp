// The sample window as a program. With a folder argument it renders the window to "sample_window.png" there (the
// screenshots target); without one it opens the window for a person and runs until the window is closed.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "Answerer.h"
#include "LApplication.h"
#include "SampleWindow.h"
#include "UQDGlobals.h"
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
        std::fprintf(stderr, "powerplant_sample_window: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return 2;
    }
    QApplication qt(argc, argv);
    UQDGlobals::InitializeToolbox();
    ppsample::RegisterSample();
    SampleApp app;
    if (argc > 1) {
        platform::answerer::setMode(platform::answerer::Mode::Scripted);
        LWindow* window = ppsample::MakeSampleWindow(&app);
        QCoreApplication::processEvents();
        const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("sample_window.png"));
        const bool saved = window->GetWidget()->grab().save(path);
        delete window;
        return saved ? 0 : 1;
    }
    platform::answerer::setMode(platform::answerer::Mode::Person);
    LWindow* window = ppsample::MakeSampleWindow(&app);
    (void)window;
    app.Run();
    return 0;
}
