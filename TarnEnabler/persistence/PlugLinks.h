// The stream data of one device's plugs as a configuration document links them: NodeApplicationPlug by plug
// id, NodeControlPlug (in the device's profile) by HAL id, MUXPlug by multiplexer id. Indexed once per device,
// so that reading a device is linear in its plugs.
#pragma once

#include <QDomElement>

#include "ElementIndex.h"

struct PlugLinks {
    PlugLinks() = default;
    PlugLinks(const QDomElement& nodeApplication, const QDomElement& nodeController);

    QDomElement nodeApplication;
    QDomElement nodeController;
    QDomElement profile;  // the first NodeControlPlugProfile below the node controller
    ElementIndex applicationPlugs;
    ElementIndex controlPlugs;
    ElementIndex muxPlugs;
};
