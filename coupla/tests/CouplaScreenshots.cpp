// Renders the menu application's windows to PNG files in the folder given as the only argument.
#include <cstdio>

#include <QApplication>
#include <QDir>

#include "About.h"
#include "WarningDialogImplementation.h"
#include "WarningsDialog.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: coupla_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool written = true;

    WarningDialogImplementation warning("Errors connecting device VTR-08");
    warning.addMessage("Device 'VTR-08'\n Failed to set this node as a wordclock slave.\n Check the wordclock "
                       "setting on the Tarn device.");
    written &= warning.dialog()->grab().save(out.filePath("WarningsDialog.png"));

    About about;
    about.show();
    written &= about.grab().save(out.filePath("About.png"));

    return written ? 0 : 1;
}
