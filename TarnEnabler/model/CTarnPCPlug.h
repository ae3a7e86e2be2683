// A plug of the computer's own streaming-driver device. The computer's plugs are made on demand, one per
// stream it creates, and go away with their last connection.
#pragma once

#include "CTarnPlug.h"

class CTarnPCPlug : public CTarnPlug {
public:
    using CTarnPlug::CTarnPlug;

    // Asks the computer's device to destroy the plug's stream and, for every plug but the input clock plug, to
    // dispose of the plug itself. Its failures reach the caller of disconnect.
    void plugConnectionListEmpty() override;
};
