/*
 * Gives the tests a white offscreen port to draw in, and helpers to compare its pixels with 8-bit
 * colours.
 */
#include "QDTestPort.h"

#include <QGuiApplication>

#include "TarnQuickDrawQt.h"

namespace qdtest {

void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr) return;
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "quickdraw_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

TestPort::TestPort(int width, int height) {
    EnsureGuiApplication();
    // Read before the new world becomes current, or the destructor would have nothing else to
    // return to.
    GetGWorld(&m_previous, nullptr);
    const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    NewGWorld(&m_world, 32, &bounds, nullptr, nullptr, 0);
    SetGWorld(m_world, nullptr);
}

TestPort::~TestPort() {
    // The previous port comes back first, so the world is not current when disposed of.
    SetGWorld(m_previous, nullptr);
    DisposeGWorld(m_world);
}

const QImage& TestPort::image() const {
    return TarnQDPortImage(m_world);
}

QRgb TestPort::pixel(int h, int v) const {
    return image().pixel(h, v) & 0x00FFFFFFu;
}

void TestPort::fill(const RGBColor& colour) {
    RGBColor before;
    GetForeColor(&before);
    RGBForeColor(&colour);
    Rect all;
    GetPortBounds(m_world, &all);
    Pattern black;
    FillRect(&all, GetQDGlobalsBlack(&black));
    RGBForeColor(&before);
}

RGBColor Rgb8(int red, int green, int blue) {
    return RGBColor{static_cast<UInt16>(red * 257), static_cast<UInt16>(green * 257), static_cast<UInt16>(blue * 257)};
}

QRgb Q(const RGBColor& colour) {
    // Keeps each component's high byte, undoing Rgb8: 200 * 257 = 51400, and 51400 >> 8 = 200.
    return static_cast<QRgb>(((colour.red >> 8) << 16) | ((colour.green >> 8) << 8) | (colour.blue >> 8));
}

}  // namespace qdtest
