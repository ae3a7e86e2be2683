/*
 * Builds the configuration tree in two passes. The first reads the network, during which each
 * device enters its plugs in m_plugMap under their endpoint ids. The second walks the patches and
 * links plugs found in that map, so it must run after the first.
 */
#include "TarnConfigurationRead.h"

#include <QDomNodeList>

#include "ConfigurationValues.h"
#include "ElementIndex.h"
#include "TarnNetworkRead.h"
#include "TarnPersistenceSchema.h"
#include "TarnPlugRead.h"
#include "TarnTrace.h"

TarnConfigurationRead::TarnConfigurationRead() : m_network(new TarnNetworkRead) {}

TarnConfigurationRead::~TarnConfigurationRead() {
    delete m_network;
    // Drops bare pointers only; the plugs themselves are deleted by the devices that created them.
    m_plugMap.clear();
}

void TarnConfigurationRead::populate(const QDomElement& root) {
    QDomElement network;
    QDomElement hals;
    if (!getSingleElement(root, g_strTagNetwork, network) || !getSingleElement(root, g_strTagHALs, hals)) return;
    // Every device looks its Transporter up by "halID"; one index serves them all.
    const ElementIndex transporters(hals, g_strTagTransporter, g_strAttHALID);
    // The index is a local passed by address, so nothing may keep the pointer once this call
    // returns.
    m_network->populate(network, hals, m_plugMap, &transporters);
    QDomElement connections;
    if (getSingleElement(root, g_strTagConnections, connections)) populateConnections(connections);
}

void TarnConfigurationRead::populateConnections(const QDomElement& connections) {
    using ConfigurationValues::presentValue;
    using ConfigurationValues::toModel;
    const QDomNodeList patches = connections.elementsByTagName(g_strTagPatch);
    for (int i = 0; i < patches.count(); ++i) {
        const QDomElement patch = patches.item(i).toElement();
        const std::optional<QString> source = presentValue(patch, g_strAttSrcEndPointLocator);
        const std::optional<QString> destination = presentValue(patch, g_strAttDestEndPointLocator);
        // An absent end becomes an empty string, which the check below rejects and the trace can
        // still print.
        const std::string from = source ? toModel(*source) : std::string();
        const std::string to = destination ? toModel(*destination) : std::string();
        const auto skip = [&](const char* why) {
            TarnTrace("TarnConfigurationRead: skipping the patch from '%s' to '%s': %s\n", from.c_str(), to.c_str(),
                      why);
        };
        // Must come before the lookups, because a plug with an empty id would be stored under the
        // empty key and could be matched by an incomplete patch.
        if (from.empty() || to.empty()) {
            skip("an end is missing");
            continue;
        }
        const auto sourcePlug = m_plugMap.find(from);
        const auto destinationPlug = m_plugMap.find(to);
        if (sourcePlug == m_plugMap.end() || destinationPlug == m_plugMap.end()) {
            skip("no plug has that endpoint id");
            continue;
        }
        if (sourcePlug->second->m_isDestination || !destinationPlug->second->m_isDestination) {
            skip("it does not run from an output to an input");
            continue;
        }
        // Linked from both sides, so either plug can be asked for its connections.
        sourcePlug->second->addConnectedPlug(destinationPlug->second);
        destinationPlug->second->addConnectedPlug(sourcePlug->second);
    }
}
