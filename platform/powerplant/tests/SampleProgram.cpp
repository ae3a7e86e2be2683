// The sample window as a program. With a folder argument it renders the window to "sample_window.png" there (the
// screenshots target); without one it opens the window for a person and runs until the window is closed.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "Answerer.h"
#include "LApplication.h"
#include "SampleWindow.h"
#include "UQDGlobals.h"
#include "detail/WindowWidget.h"

namespace {

class SampleApp : public LApplication {
public:
    bool ObeyCommand(CommandT command, void* param) override {
        if (command == cmd_Close) {
            DoQuit(0);
            return true;
        }
        return LApplication::ObeyCommand(command, param);
    }
};

}  // namespace

int main(int argc, char** argv) {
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
