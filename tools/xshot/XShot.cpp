// tarn-xshot FILE.png: writes what the X display DISPLAY names shows, the whole screen, as a PNG file. It is how
// a run of the programs under Xvfb, which no person watches, keeps pictures of what it showed.
//
// Exit codes: 0 written; 1 the screen could not be grabbed or the file not written; 2 no display, or a bad
// argument.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tarn-xshot FILE.png\n");
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "tarn-xshot: no display (set DISPLAY)\n");
        return 2;
    }
    // The screen of an X server is grabbed through the X platform, whatever the caller's Qt platform is.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen != nullptr ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull()) {
        std::fprintf(stderr, "tarn-xshot: the screen of %s could not be grabbed\n", display);
        return 1;
    }
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "tarn-xshot: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
