// tarn-shotcheck <renderer> <folder>: runs a screenshot renderer into the folder (emptied first) and checks what
// it wrote. The renderer must end with 0 and list at least one shot (WindowShots.h); every shot listed must be a
// PNG of its window's size that is not one colour all over, and every PNG in the folder must be listed. Each
// fault is one line on standard error; the exit status is 0 when there is none, 1 otherwise.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include "WindowShots.h"

namespace {

// A renderer draws a few windows offscreen; one that takes longer has hung.
constexpr int kRendererTimeoutMs = 120000;

int g_faults = 0;

void fault(const QString& text) {
    std::fprintf(stderr, "tarn-shotcheck: %s\n", qPrintable(text));
    ++g_faults;
}

// True when some pixel differs from the first.
bool hasContent(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first) return true;
    }
    return false;
}

bool runRenderer(const QString& renderer, const QDir& folder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(renderer, {folder.absolutePath()});
    if (!process.waitForStarted()) {
        fault(renderer + " could not be started");
        return false;
    }
    if (!process.waitForFinished(kRendererTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        fault(renderer + " did not finish");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        fault(renderer + (process.exitStatus() != QProcess::NormalExit
                              ? QStringLiteral(" crashed")
                              : QStringLiteral(" ended with %1").arg(process.exitCode())));
        return false;
    }
    return true;
}

void checkShot(const QDir& folder, const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    bool wide = false;
    bool high = false;
    const int width = fields.size() == 3 ? fields[1].toInt(&wide) : 0;
    const int height = fields.size() == 3 ? fields[2].toInt(&high) : 0;
    if (!wide || !high) {
        fault(QStringLiteral("a line of the list names no file and size: \"%1\"").arg(line));
        return;
    }
    const QString& name = fields[0];
    QImage image;
    if (!image.load(folder.filePath(name), "PNG")) {
        fault(name + " is missing or not a PNG");
        return;
    }
    if (image.width() != width || image.height() != height) {
        fault(QStringLiteral("%1 is %2 x %3, its window %4 x %5")
                  .arg(name)
                  .arg(image.width())
                  .arg(image.height())
                  .arg(width)
                  .arg(height));
    }
    if (image.isNull() || !hasContent(image)) fault(name + " is blank");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarn-shotcheck <renderer> <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[2]));
    if ((folder.exists() && !folder.removeRecursively()) || !folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tarn-shotcheck: %s cannot be emptied\n", argv[2]);
        return 2;
    }
    if (!runRenderer(QString::fromLocal8Bit(argv[1]), folder)) return 1;

    QFile list(folder.filePath(QString::fromLatin1(tarn_shots::kListFile)));
    QSet<QString> listed;
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
            if (line.isEmpty()) continue;
            checkShot(folder, line);
            listed.insert(line.section(QLatin1Char('\t'), 0, 0));
        }
    }
    if (listed.isEmpty()) fault(QStringLiteral("the renderer listed no shot"));
    for (const QString& png : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        if (!listed.contains(png)) fault(png + " was written but not listed with its window's size");
    }
    std::printf("tarn-shotcheck: %lld shots, %d faults\n", static_cast<long long>(listed.size()), g_faults);
    return g_faults == 0 ? 0 : 1;
}
