/*
 * Builds a DOM tree from the live bus managers and turns it into text in one pass. write() lays
 * out the sections, then walks buses and devices, handing each device to TarnDeviceWrite, which
 * gets the bus element and the shared HALs element. A second walk over the same managers writes
 * the connections. The helper writers add their nodes through this object, so the nodes all belong
 * to its one document. The caller's string is touched only when everything has succeeded.
 */
#include "Writer.h"

#include "ConfigurationAttributeOrder.h"
#include "ConfigurationValues.h"
#include "DeviceOrder.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "MetadataWriter.h"
#include "TarnDeviceWrite.h"
#include "TarnPersistenceSchema.h"
#include "TarnTrace.h"
#include "WritableBusManager.h"
#include "XmlSerialiser.h"

using namespace ConfigurationValues;

Writer::Writer()
    : m_document(new QDomDocument),
      m_header(g_strAttHeader),
      m_namespace(g_strAttNamespace),
      m_schemaNamespace(g_strAttSchemaNamespace),
      m_schemaPath(g_strAttSchemaPath) {}

Writer::~Writer() { delete m_document; }

void Writer::setBusMgrs(std::vector<VelmorTarn::ITarnBusManager*> busManagers) {
    m_busManagers = std::move(busManagers);
}

bool Writer::write(QString& out) {
    QString text;
    try {
        // Clearing first keeps the content of an earlier write out of this document.
        m_document->clear();
        QDomElement root = addElement(*m_document, g_strTagConfiguration);
        root.setAttribute(g_strAttRootNamespace, m_namespace);
        root.setAttribute(g_strAttRootSchemaNamespace, m_schemaNamespace);
        root.setAttribute(g_strAttRootSchemaLocation, m_schemaPath);
        root.setAttribute(g_strAttSchemaVersion, g_strSchemaVersion);
        QDomElement network = addElement(root, g_strTagNetwork);
        // The HALs element must exist before the network is populated, because each device is
        // given it while its bus is being written. Creating all three sections up front also fixes
        // their order, however they are filled later.
        m_halsElement = addElement(root, g_strTagHALs);
        QDomElement connections = addElement(root, g_strTagConnections);
        populateNetworkElement(network);
        populateConnectionsElement(connections);

        // The text starts with the header, and the serialiser appends the document after it.
        text = m_header;
        QString error;
        if (!XmlSerialiser::serialise(*m_document, XmlSerialiser::Layout::Indented, configurationAttributeOrder,
                                      text, error)) {
            TarnTrace("Writer::write(): the network cannot be written as XML: %s\n", error.toStdString().c_str());
            return false;
        }
    } catch (...) {
        // A live object refused a question (a HAL property, a plug): the document is incomplete.
        return false;
    }
    // Reached only after a full serialisation; until then the result lives in the local text.
    out = std::move(text);
    return true;
}

QDomElement Writer::addElement(QDomNode& parent, const QString& name) {
    // A DOM element is a handle to a shared node, so the returned copy can still be changed after
    // it has been appended.
    QDomElement element = m_document->createElement(name);
    parent.appendChild(element);
    return element;
}

void Writer::addAttribute(QDomElement& element, const QString& name) {
    element.setAttributeNode(m_document->createAttribute(name));
}

void Writer::setElementText(QDomElement& element, const QString& text) {
    if (element.isNull()) return;
    element.appendChild(m_document->createTextNode(text));
}

void Writer::setElementTextAsCDATA(QDomElement& element, const QString& text) {
    if (element.isNull()) return;
    element.appendChild(m_document->createCDATASection(text));
}

void Writer::populateNetworkElement(QDomElement& network) {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) addBusElement(network, busManager);
    addAttribute(network, g_strAttBusConfigGeneration);
}

void Writer::addBusElement(QDomElement& network, VelmorTarn::ITarnBusManager* busManager) {
    QDomElement bus = addElement(network, g_strTagBus);
    MetadataWriter(this, &bus, busManager).write();

    // A bus manager may or may not implement this second interface; the cast gives null when it
    // does not, and the calls below check for that.
    auto* writable = dynamic_cast<WritableBusManager*>(busManager);
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    // Sorting changes only the local list, which sets the order of the device elements.
    if (writable != nullptr && writable->getDeviceOrder() != nullptr) writable->getDeviceOrder()->sort(devices);
    for (VelmorTarn::ITarnDevice* device : devices) addDeviceElement(bus, device);

    // Starting from 0 gives the attribute a defined value even when nothing fills it in.
    UInt32 generation = 0;
    if (writable != nullptr) writable->getBusGeneration(&generation);  // its status does not matter here
    addAttribute(bus, g_strAttBusID);
    addAttribute(bus, g_strAttVirtualBusID);
    bus.setAttribute(g_strAttDeviceGeneration, decimal(generation));
    bus.setAttribute(g_strAttBusName, fromModel(busManager->getNickname()));
}

void Writer::addDeviceElement(QDomElement& bus, VelmorTarn::ITarnDevice* device) {
    TarnTrace("Writer::addDeviceElement(): adding element for device %s\n",
              device->getNameString(VelmorTarn::kNameStringNickName).c_str());
    TarnDeviceWrite(this, &bus, &m_halsElement, device).write();
}

// Fetches the device lists again and does not apply the saved order, so patches follow the
// managers' own device order.
void Writer::populateConnectionsElement(QDomElement& connections) {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager->getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* device : devices) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* plug : plugs) writePlugConnections(connections, plug);
        }
    }
}

void Writer::writePlugConnections(QDomElement& connections, VelmorTarn::ITarnPlug* plug) {
    // A connection is seen from both ends, so only the source writes it. With source A connected
    // to destinations B and C, A yields two patches, A to B and A to C, while B and C yield none.
    if (plug->isDestination()) return;
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug->getConnections(peers);
    for (VelmorTarn::ITarnPlug* peer : peers) {
        QDomElement patch = addElement(connections, g_strTagPatch);
        // The endpoints are named by unique stream endpoint id, the same value that the plug
        // elements carry, so a reader can match a patch to its plugs.
        patch.setAttribute(g_strAttSrcEndPointLocator, fromModel(plug->getUniqueStreamEndpointId()));
        patch.setAttribute(g_strAttDestEndPointLocator, fromModel(peer->getUniqueStreamEndpointId()));
    }
}
