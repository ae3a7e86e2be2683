// The application's two pictures, compiled in and served to its forms by name: "coupla.png", the logo of the
// About box, and "warn.png", the icon of every warning window. A registry made once unpacks each picture the
// first time it is asked for and keeps it.
#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

// The picture of that name, unpacked anew on every call; a null image for a name the application does not carry.
QImage uic_findImage(const QString& name);

class MimeSourceFactory_coupla {
public:
    // The kept picture of that name, unpacked on its first use; a null image for an unknown or empty name, which
    // is not kept.
    QImage data(const QString& name);

private:
    QHash<QString, QImage> m_images;
};

// Makes the registry unless one exists. Runs before main.
void qInitImages_coupla();
// Removes the registry when one exists. Runs at exit.
void qCleanupImages_coupla();
// The registry, or null while there is none.
MimeSourceFactory_coupla* couplaImageRegistry();

// What the forms call for a picture: from the registry; a null pixmap without one or for an unknown name.
QPixmap couplaPixmap(const QString& name);
