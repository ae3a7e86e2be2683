/*
 * Reads one device element: its identifying attributes first, then the nested Tarn device element,
 * which is either a PC or a transporter kind. Both kinds meet in populateFromKindElement, which
 * finds the associated Transporter under HALs and then builds the plugs from its node application
 * and node controller. The clockmaster and output queries depend on plug connections, which
 * populate does not make itself, so they are meaningful only after the patches have been linked.
 */
#include "TarnDeviceRead.h"

#include <QtDebug>

#include "ConfigurationValues.h"
#include "ElementIndex.h"
#include "ITarnPlug.h"
#include "PlugLinks.h"
#include "TarnPersistenceSchema.h"
#include "TarnPlugRead.h"

using namespace ConfigurationValues;

TarnDeviceRead::TarnDeviceRead() = default;

TarnDeviceRead::~TarnDeviceRead() {
    // Any plug map filled by populate still holds these pointers and must not be followed
    // afterwards.
    for (TarnPlugRead* plug : m_plugs) delete plug;
}

void TarnDeviceRead::populate(const QDomElement& device, QDomElement& hals, TarnPlugMap& map,
                              const ElementIndex* transporters) {
    if (device.tagName() != g_strTagDevice) {
        qWarning("TarnDeviceRead::populate: element argument is not a device element.");
        return;
    }
    // Held in members so that populateFromHALsElement can reach them without passing them through
    // every step between.
    m_halsElement = &hals;
    m_transporters = transporters;
    m_vendor = toModel(getAttValue(device, g_strAttDevVendor));
    m_model = toModel(getAttValue(device, g_strAttDevModel));
    m_nickname = toModel(getAttValue(device, g_strAttDevNickname));
    // Keeps an absent nickname apart from one given as an empty string, since the attribute counts
    // as present in the second case.
    m_nicknameGiven = device.hasAttribute(g_strAttDevNickname);
    m_guid = readHexGuid(getAttValue(device, g_strAttDevGuid));
    m_vendorID = readDecimal(getAttValue(device, g_strAttDevVendorID));
    m_modelID = readDecimal(getAttValue(device, g_strAttDevModelID));
    QDomElement tarnDevice;
    // Without this element the device keeps the attributes read above but gets no plugs.
    if (getSingleElement(device, g_strTagTarnDevice, tarnDevice)) populateFromTarnDeviceElement(tarnDevice, map);
    // Both are the caller's and serve only while the device is read.
    m_halsElement = nullptr;
    m_transporters = nullptr;
}

void TarnDeviceRead::populateFromTarnDeviceElement(const QDomElement& tarnDevice, TarnPlugMap& map) {
    if (tarnDevice.tagName() != g_strTagTarnDevice) {
        qWarning("TarnDeviceRead::populateFromTarnDeviceElement: element argument is not an Tarn device element.");
        return;
    }
    populateMetadataContainer(tarnDevice);
    QDomElement kindElement;
    // The PC kind is tried first and wins if both are found; with neither, m_kind is left as it
    // was and no plugs are read.
    if (getSingleElement(tarnDevice, g_strTagTarnPCDevice, kindElement)) {
        m_kind = 0;
        populateFromTarnPCElement(kindElement, map);
    } else if (getSingleElement(tarnDevice, g_strTagTarnTransporterDevice, kindElement)) {
        m_kind = 1;
        populateFromTarnTransporterElement(kindElement, map);
    }
}

void TarnDeviceRead::populateFromTarnPCElement(const QDomElement& kindElement, TarnPlugMap& map) {
    if (kindElement.tagName() != g_strTagTarnPCDevice) {
        qWarning("TarnDeviceRead::populateFromTarnPCElement: element argument is not an Tarn PC element.");
        return;
    }
    populateFromKindElement(kindElement, g_strAttAssociatedPCTransporter, map);
}

void TarnDeviceRead::populateFromTarnTransporterElement(const QDomElement& kindElement, TarnPlugMap& map) {
    if (kindElement.tagName() != g_strTagTarnTransporterDevice) {
        qWarning("TarnDeviceRead::populateFromTarnTransporterElement: element argument is not an Tarn transporter "
                 "element.");
        return;
    }
    populateFromKindElement(kindElement, g_strAttAssociatedDeviceTransporter, map);
}

// The two kinds differ only in which attribute names their Transporter, so the caller passes that
// in.
void TarnDeviceRead::populateFromKindElement(const QDomElement& kindElement, const QString& transporterAttribute,
                                             TarnPlugMap& map) {
    const QDomNodeList plugs = kindElement.elementsByTagName(g_strTagPlug);
    m_associatedTransporterID = valueOrNull(kindElement, transporterAttribute);
    // Has to run before populatePlugs, which hands the node elements set here to every plug.
    populateFromHALsElement();
    populatePlugs(plugs, map);
}

void TarnDeviceRead::populateFromHALsElement() {
    // A null id is passed on as nullopt, so the lookup can tell "no id" from an id that is empty.
    const std::optional<QString> id =
        m_associatedTransporterID.isNull() ? std::nullopt : std::optional<QString>(m_associatedTransporterID);
    QDomElement transporter;
    if (m_transporters != nullptr) {
        transporter = m_transporters->find(id);
    } else if (m_halsElement != nullptr) {
        // Fallback for callers without a shared index: it indexes all of HALs for a single lookup,
        // which is costly if repeated per device.
        transporter = ElementIndex(*m_halsElement, g_strTagTransporter, g_strAttHALID).find(id);
    }
    const QDomElement deviceTransporter = firstDescendant(transporter, g_strTagDeviceTransporter);
    m_nodeApplication = firstDescendant(deviceTransporter, g_strTagNodeApplication);
    m_nodeController = firstDescendant(deviceTransporter, g_strTagNodeController);
    // Links built earlier came from the previous node elements; dropping them makes plugLinks
    // build anew from the ones just set.
    m_plugLinks.reset();
    const QDomElement profile = firstDescendant(m_nodeController, g_strTagNodeControlPlugProfile);
    m_profileSampleRate = readDecimal(getAttValue(profile, g_strAttProfileSampleRate));
}

void TarnDeviceRead::populatePlugs(const QDomNodeList& plugs, TarnPlugMap& map) {
    for (int i = 0; i < plugs.count(); ++i) {
        QDomNode node = plugs.item(i);
        QDomElement element;
        if (!nodeToElement(node, element)) continue;
        auto* plug = new TarnPlugRead(this);
        // Stored before it is populated, so the device owns the plug whatever happens while
        // reading it.
        m_plugs.push_back(plug);
        plug->populate(element, m_nodeApplication, m_nodeController);
        // The key is taken after populate has run on the plug. If two plugs both have id "7", both
        // stay in m_plugs, but a patch naming "7" reaches only the first.
        map.emplace(plug->m_uniqueStreamEndpointID, plug);  // the first plug of an id keeps it
    }
}

void TarnDeviceRead::getPlugs(std::vector<TarnPlugRead*>& plugs) {
    // Appends to the caller's vector without clearing it; the device keeps ownership.
    plugs.insert(plugs.end(), m_plugs.begin(), m_plugs.end());
}

// True once a word clock output has at least one connection; word clock inputs do not count.
bool TarnDeviceRead::clockmaster() {
    for (const TarnPlugRead* plug : m_plugs) {
        if (!plug->m_isDestination && plug->m_plugType == VelmorTarn::kPlugTypeWordClock &&
            !plug->m_connectedPlugs.empty()) {
            return true;
        }
    }
    return false;
}

// Leaves word clock outputs out, so a device whose only connected output is word clock gives false
// here and true from clockmaster.
bool TarnDeviceRead::hasOutputConnections() {
    for (const TarnPlugRead* plug : m_plugs) {
        if (!plug->m_isDestination && plug->m_plugType != VelmorTarn::kPlugTypeWordClock &&
            !plug->m_connectedPlugs.empty()) {
            return true;
        }
    }
    return false;
}

const PlugLinks& TarnDeviceRead::plugLinks() {
    // Built on first use and then reused. The reference holds until populateFromHALsElement resets
    // the links or the device is destroyed.
    if (!m_plugLinks) m_plugLinks = std::make_unique<PlugLinks>(m_nodeApplication, m_nodeController);
    return *m_plugLinks;
}
