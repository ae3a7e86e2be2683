/*
 * Compares the PNG files in a folder with the list written beside them and gathers each mismatch
 * as a sentence. CheckFolder parses the list line by line, loads each named image for CheckShot,
 * and remembers the names so that it can then report pictures absent from the list. CheckShot
 * tests size and content, and calls hasContent only for an area it has found to lie inside the
 * image.
 */
#include "ShotCheck.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

namespace tarn_shots {

namespace {

// True when some pixel of the area differs from its first.
bool hasContent(const QImage& image, const QRect& area) {
    // In this format a pixel is one 32-bit QRgb, which the cast of the scan lines below relies on.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (line[x] != first) return true;
    }
    return false;
}

QString sizeText(QSize size) { return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()); }

}  // namespace

QStringList CheckShot(const QImage& image, const ShotRecord& record) {
    const QString& name = record.file;
    if (image.isNull()) return {name + QStringLiteral(" is missing or not a PNG")};
    QStringList faults;
    if (image.size() != record.window) {
        faults << QStringLiteral("%1 is %2, its window as %3 lays it out %4")
                      .arg(name, sizeText(image.size()), record.layout, sizeText(record.window));
    }
    // A wrong size does not end the check, so one shot can give two faults. Content of 100 x 50 at
    // (1, 23) spans x 1 to 100 and y 23 to 72, which fits an image of 102 x 74.
    if (record.content.isEmpty() || !image.rect().contains(record.content)) {
        faults << QStringLiteral("%1 has no content inside its frame (%2 at %3, %4 in %5)")
                      .arg(name, sizeText(record.content.size()))
                      .arg(record.content.left())
                      .arg(record.content.top())
                      .arg(sizeText(image.size()));
    } else if (!hasContent(image, record.content)) {
        faults << (record.content == image.rect() ? name + QStringLiteral(" is blank")
                                                  : name + QStringLiteral(" is blank inside its frame"));
    }
    return faults;
}

FolderCheck CheckFolder(const QDir& folder) {
    FolderCheck check;
    QSet<QString> listed;
    QFile list(folder.filePath(QString::fromLatin1(kListFile)));
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
            if (line.isEmpty()) continue;
            const std::optional<ShotRecord> record = FromLine(line);
            if (!record) {
                check.faults << QStringLiteral("a line of the list is no shot record: \"%1\"").arg(line);
                continue;
            }
            check.faults << CheckShot(QImage(folder.filePath(record->file), "PNG"), *record);
            // Inserted even when the shot has faults, so that its picture is not reported as
            // unlisted too. A file listed twice is checked twice but counts as one shot.
            listed.insert(record->file);
        }
    }
    check.shots = listed.size();
    if (listed.isEmpty()) check.faults << QStringLiteral("the renderer listed no shot");
    for (const QString& png : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        if (!listed.contains(png)) check.faults << png + QStringLiteral(" was written but not listed with its window");
    }
    return check;
}

}  // namespace tarn_shots
