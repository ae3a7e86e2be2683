// A GWorld to draw into, current for the life of the object, with its pixels readable.
#pragma once

#include <QImage>
#include <QRgb>

#include "QuickDraw.h"

namespace qdtest {

// Qt's fonts and pixmaps need a GUI application; tests share one.
void EnsureGuiApplication();

class TestPort {
public:
    // A white GWorld with local coordinates from (0, 0) to (width, height), made current.
    TestPort(int width, int height);
    ~TestPort();
    TestPort(const TestPort&) = delete;
    TestPort& operator=(const TestPort&) = delete;

    GWorldPtr world() const { return m_world; }
    const BitMap* bits() const { return GetPortBitMapForCopyBits(m_world); }
    const QImage& image() const;
    // The colour of the pixel at (h, v) counted from the image's top-left corner, without alpha.
    QRgb pixel(int h, int v) const;
    void fill(const RGBColor& colour);

private:
    GWorldPtr m_world = nullptr;
    CGrafPtr m_previous = nullptr;
};

RGBColor Rgb8(int red, int green, int blue);
QRgb Q(const RGBColor& colour);

}  // namespace qdtest
