// Writes the live network, as its bus managers show it, as the text of a configuration document: the buses
// with their devices and plugs, the HALs section with every device's stream data, and the connections. Use one
// instance per document: construct, setBusMgrs, write.
#pragma once

#include <vector>

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ITarnPlug;
}  // namespace VelmorTarn

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void setBusMgrs(std::vector<VelmorTarn::ITarnBusManager*> busManagers);
    // Stores the declaration and the document in out and returns true. Returns false, leaving out as it was,
    // when a live object throws while the document is built or a text cannot be written as XML.
    bool write(QString& out);

    // Element operations on the writer's document, for the device, plug and metadata writers.
    QDomElement addElement(QDomNode& parent, const QString& name);
    // Sets an attribute of that name with an empty value.
    void addAttribute(QDomElement& element, const QString& name);
    // Append a text node, respectively a CDATA section; nothing for a null element.
    void setElementText(QDomElement& element, const QString& text);
    void setElementTextAsCDATA(QDomElement& element, const QString& text);

    void populateNetworkElement(QDomElement& network);
    void addBusElement(QDomElement& network, VelmorTarn::ITarnBusManager* busManager);
    void addDeviceElement(QDomElement& bus, VelmorTarn::ITarnDevice* device);
    void populateConnectionsElement(QDomElement& connections);
    void writePlugConnections(QDomElement& connections, VelmorTarn::ITarnPlug* plug);

private:
    QDomDocument* m_document;
    QDomElement m_halsElement;
    QString m_header;
    QString m_namespace;
    QString m_schemaNamespace;
    QString m_schemaPath;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;  // not owned
};
