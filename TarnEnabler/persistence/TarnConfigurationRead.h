// The root of the tree read from a configuration document: the network, and the pass that links the plugs of
// every Patch. Consumers read the fields directly; the tree refers to the Reader's document and lives with it.
#pragma once

#include <map>
#include <string>

#include <QDomElement>

#include "DOMHelper.h"

class TarnNetworkRead;
class TarnPlugRead;

// The first plug of each unique stream endpoint id met in the document; the plugs are not owned.
using TarnPlugMap = std::map<std::string, TarnPlugRead*>;

class TarnConfigurationRead : public DOMHelper {
public:
    TarnConfigurationRead();
    ~TarnConfigurationRead() override;
    TarnConfigurationRead(const TarnConfigurationRead&) = delete;
    TarnConfigurationRead& operator=(const TarnConfigurationRead&) = delete;

    // Reads the network and the connections below root; without IEEE1394Network or HALs nothing is read.
    void populate(const QDomElement& root);
    // Links the two plugs of every Patch that names an output and then an input of the document.
    void populateConnections(const QDomElement& connections);

    TarnNetworkRead* m_network;  // owned
    TarnPlugMap m_plugMap;
};
