// Raising a window's widget in front of the others. Qt's offscreen platform keeps no stacking order and warns at
// every raise, so it is not asked; on every platform the stand-in numbers its raises and each widget keeps the
// number of its last one, the order in which the program brought its windows forward.
#pragma once

#include <cstdint>

class QWidget;

namespace detail {

void RaiseWidget(QWidget* widget);
// The number of the stand-in's last raise of the widget (0 when it never raised it), and of its last raise of any.
std::uint64_t LastRaiseOf(const QWidget* widget);
std::uint64_t LastRaise();

}  // namespace detail
