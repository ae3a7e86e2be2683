#include "detail/WidgetRaise.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

namespace detail {

namespace {

// Qt platforms that stack no windows (their windows lie in no order) and warn when asked to raise one.
constexpr const char* kPlatformsWithoutStacking[] = {"offscreen"};
// The widget's property that holds the number of its last raise.
constexpr const char* kRaiseProperty = "tarnLastRaise";

std::uint64_t gRaises = 0;

bool PlatformStacksWindows() {
    const QString platform = QGuiApplication::platformName();
    for (const char* name : kPlatformsWithoutStacking) {
        if (platform == QLatin1String(name)) return false;
    }
    return true;
}

}  // namespace

void RaiseWidget(QWidget* widget) {
    if (widget == nullptr) return;
    widget->setProperty(kRaiseProperty, QVariant::fromValue<quint64>(++gRaises));
    if (PlatformStacksWindows()) widget->raise();
}

std::uint64_t LastRaiseOf(const QWidget* widget) {
    return widget != nullptr ? widget->property(kRaiseProperty).value<quint64>() : 0;
}

std::uint64_t LastRaise() { return gRaises; }

}  // namespace detail
