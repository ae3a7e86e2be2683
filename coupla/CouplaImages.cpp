#include "CouplaImages.h"


namespace {

// What the application carries, and what each picture must be: the forms lay out around these sizes.
struct ImageRecord {
    const char* name;
    int width;
    int height;
    int depth;
    bool alpha;
};

constexpr ImageRecord kImages[] = {
    {"coupla.png", 128, 128, 32, false},
    {"warn.png", 40, 39, 32, true},
};

// Where the build puts the pictures (coupla.qrc).
constexpr char kResourceFolder[] = ":/coupla/";

MimeSourceFactory_coupla* g_registry = nullptr;

// The registry lives from before main until exit, as the forms may ask for a picture at any time.
struct ImageRegistryLifetime {
    ImageRegistryLifetime() { qInitImages_coupla(); }
    ~ImageRegistryLifetime() { qCleanupImages_coupla(); }
} g_imageRegistryLifetime;

}  // namespace

QImage uic_findImage(const QString& name) {
    for (const ImageRecord& record : kImages) {
        if (name != QString::fromUtf8(record.name)) continue;
        QImage image(QString::fromLatin1(kResourceFolder) + name);
        if (image.isNull() || image.width() != record.width || image.height() != record.height) return QImage();
        return image.convertToFormat(record.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    return QImage();
}

QImage MimeSourceFactory_coupla::data(const QString& name) {
    if (name.isEmpty()) return QImage();
    const auto kept = m_images.constFind(name);
    if (kept != m_images.constEnd()) return *kept;
    const QImage image = uic_findImage(name);
    if (!image.isNull()) m_images.insert(name, image);
    return image;
}

void qInitImages_coupla() {
    if (g_registry == nullptr) g_registry = new MimeSourceFactory_coupla;
}

void qCleanupImages_coupla() {
    delete g_registry;
    g_registry = nullptr;
}

MimeSourceFactory_coupla* couplaImageRegistry() { return g_registry; }

QPixmap couplaPixmap(const QString& name) {
    if (g_registry == nullptr) return QPixmap();
    return QPixmap::fromImage(g_registry->data(name));
}
