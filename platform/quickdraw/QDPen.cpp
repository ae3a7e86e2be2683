/*
 * Reads and writes the pen, colours and back pattern stored in the current port, so the settings
 * belong to that port and SetPort switches them all together. Without a current port the setters
 * do nothing and the getters leave the caller's variable as it was, so a caller should fill it
 * beforehand if that can happen.
 */
#include "QDPen.h"

#include "QDPorts.h"
#include "detail/Port.h"

using platform::qd::CurrentPort;

void PenNormal() {
    if (OpaqueGrafPtr* port = CurrentPort()) {
        port->pen.pnSize = Point{1, 1};
        port->pen.pnMode = patCopy;
        GetQDGlobalsBlack(&port->pen.pnPat);
    }
}

void PenSize(SInt16 width, SInt16 height) {
    // A Point holds the vertical part first: a pen 3 wide and 5 high is stored as {5, 3}.
    if (OpaqueGrafPtr* port = CurrentPort()) port->pen.pnSize = Point{height, width};
}

void PenPat(const Pattern* pattern) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && pattern != nullptr) port->pen.pnPat = *pattern;
}

void PenMode(SInt16 mode) {
    // Stored as given, so GetPenState returns the same number.
    if (OpaqueGrafPtr* port = CurrentPort()) port->pen.pnMode = mode;
}

void GetPenState(PenState* state) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && state != nullptr) *state = port->pen;
}

void SetPenState(const PenState* state) {
    OpaqueGrafPtr* port = CurrentPort();
    // The location is part of the state, so restoring a saved one also moves the pen back to where
    // it was.
    if (port != nullptr && state != nullptr) port->pen = *state;
}

void GetPen(Point* location) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && location != nullptr) *location = port->pen.pnLoc;
}

void BackPat(const Pattern* pattern) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && pattern != nullptr) port->backPat = *pattern;
}

void RGBForeColor(const RGBColor* colour) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && colour != nullptr) port->fore = *colour;
}

void RGBBackColor(const RGBColor* colour) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && colour != nullptr) port->back = *colour;
}

void GetForeColor(RGBColor* colour) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && colour != nullptr) *colour = port->fore;
}

void GetBackColor(RGBColor* colour) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && colour != nullptr) *colour = port->back;
}

void OpColor(const RGBColor* colour) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && colour != nullptr) port->opColor = *colour;
}
