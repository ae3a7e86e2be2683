/*
 * Fills a plug from its XML element, then follows ids through the device's HALs elements to its
 * stream data. The plug's own attributes and its PC or Transporter child come first, since the id
 * found in that child starts the lookup. That id leads to an application plug, whose implemented
 * HAL id leads to a control plug, which in turn names a MUX plug. Connections are added
 * separately, once the directions are known.
 */
#include "TarnPlugRead.h"

#include <optional>

#include <QtDebug>

#include "ConfigurationValues.h"
#include "PlugLinks.h"
#include "TarnDeviceRead.h"
#include "TarnPersistenceSchema.h"

using namespace ConfigurationValues;

TarnPlugRead::TarnPlugRead(TarnDeviceRead* parent) : m_parent(parent) {}

void TarnPlugRead::populate(const QDomElement& plug, QDomElement& nodeApplication, QDomElement& nodeController) {
    if (plug.tagName() != g_strTagPlug) {
        qWarning("TarnPlugRead::populate: element argument is not a plug element.");
        return;
    }
    populateMetadataContainer(plug);
    m_uniqueStreamEndpointID = toModel(getAttValue(plug, g_strAttPlugUniqueStreamEndpointID));
    m_plugName = toModel(getAttValue(plug, g_strAttPlugName));
    m_plugType = readPlugType(getAttValue(plug, g_strAttPlugType));
    m_isDestination = readIsDestination(getAttValue(plug, g_strAttPlugDirection));
    QDomElement plugIdElement;
    // The PC child wins if both kinds are found. With neither, m_plugID stays as it was, null on a
    // new object.
    if (getSingleElement(plug, g_strTagPCPlug, plugIdElement)) {
        populateFromPCPlug(plugIdElement);
    } else if (getSingleElement(plug, g_strTagTransporterPlug, plugIdElement)) {
        populateFromTransporterPlug(plugIdElement);
    }
    // Both pointers must be set before the HALs lookup, which reads through them and not through
    // parameters.
    m_nodeApplication = &nodeApplication;
    m_nodeController = &nodeController;
    populateFromHALsElements();
}

void TarnPlugRead::populateFromPCPlug(const QDomElement& pcPlug) {
    m_plugID = valueOrNull(pcPlug, g_strAttDriverPlugID);
}

void TarnPlugRead::populateFromTransporterPlug(const QDomElement& transporterPlug) {
    m_plugID = valueOrNull(transporterPlug, g_strAttNodeAppPlugID);
}

void TarnPlugRead::populateFromHALsElements() {
    const QDomElement nodeApplication = m_nodeApplication != nullptr ? *m_nodeApplication : QDomElement();
    const QDomElement nodeController = m_nodeController != nullptr ? *m_nodeController : QDomElement();
    // The parent's index serves when the plug reads the parent's elements, as it does inside a device.
    std::optional<PlugLinks> ownLinks;
    // ownLinks is declared outside the branch so that links stays valid to the end of the method.
    const PlugLinks* links = nullptr;
    // QDomElement equality compares the underlying node, not its content, so an equal-looking copy
    // gets an index of its own.
    if (m_parent != nullptr && m_parent->m_nodeApplication == nodeApplication &&
        m_parent->m_nodeController == nodeController) {
        links = &m_parent->plugLinks();
    } else {
        links = &ownLinks.emplace(nodeApplication, nodeController);
    }

    std::optional<QString> halID = emptyValue();
    // A null id is passed as no value, which keeps it distinct from an id that is present but
    // empty.
    const std::optional<QString> plugID = m_plugID.isNull() ? std::nullopt : std::optional<QString>(m_plugID);
    const QDomElement applicationPlug = links->applicationPlugs.find(plugID);
    if (!applicationPlug.isNull()) halID = presentValue(applicationPlug, g_strAttImplements);

    m_sampleRate = readDecimal(getAttValue(links->profile, g_strAttProfileSampleRate));
    m_sampleRates.push_back(m_sampleRate);

    // Example: plug id P finds the application plug with ID P; if that implements H, the control
    // plug H supplies sequence, subsequence and data type.
    const QDomElement controlPlug = links->controlPlugs.find(halID);
    m_halID = toModel(halID.value_or(QString()));
    m_sequence = readDecimal(getAttValue(controlPlug, g_strAttSequenceID));
    m_subsequence = readDecimal(getAttValue(controlPlug, g_strAttSubsequenceID));
    m_dataType = readDecimal(getAttValue(controlPlug, g_strAttDataType));
    m_dataTypeCapabilities = readList(getAttValue(controlPlug, g_strAttDataTypeCapabilities));

    m_isochID = 0;
    if (!controlPlug.isNull()) {
        const QDomElement muxPlug = links->muxPlugs.find(presentValue(controlPlug, g_strAttMUXPlugID));
        m_isochID = readDecimal(getAttValue(muxPlug, g_strAttIsochID));
    }
}

void TarnPlugRead::addConnectedPlug(TarnPlugRead* other) {
    // Both plugs need their direction read before this call. Only this plug's list grows; the
    // other side needs its own call.
    if (other->m_isDestination == m_isDestination) return;
    m_connectedPlugs.push_back(other);
}
