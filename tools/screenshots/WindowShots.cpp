#include "WindowShots.h"

#include <cstdio>

#include <QFile>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

namespace tarn_shots {

bool Save(const QDir& folder, const QString& name, const QImage& image, QSize windowSize) {
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "%s could not be written\n", qPrintable(path));
        return false;
    }
    QFile list(folder.filePath(QString::fromLatin1(kListFile)));
    if (!list.open(QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "%s could not be written\n", qPrintable(list.fileName()));
        return false;
    }
    QTextStream(&list) << name << '\t' << windowSize.width() << '\t' << windowSize.height() << '\n';
    return true;
}

bool SaveWidget(const QDir& folder, const QString& name, QWidget* window) {
    return Save(folder, name, window->grab().toImage(), window->size());
}

}  // namespace tarn_shots
