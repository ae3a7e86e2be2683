// The highlight mode as the transfer code sees it.
#pragma once

#include <QRgb>

namespace platform::qd {

// True when the highlight mode is on; it is then turned off, as every drawing operation ends it.
bool ConsumeHighlight();
QRgb HighlightColour();

}  // namespace platform::qd
