/*
 * Turns the Metadata elements of one object's container into items of an opaque metadata
 * container. Each item gets its three ids from attributes and its bytes from the element's text.
 */
#include "MetadataReader.h"

#include <vector>

#include <QDomNodeList>

#include "ConfigurationValues.h"
#include "ITarnOpaqueMetadataContainer.h"
#include "TarnPersistenceSchema.h"
#include "TarnTrace.h"

MetadataReader::MetadataReader(const QDomElement* element, VelmorTarn::ITarnOpaqueMetadataContainer* target)
    : m_element(element), m_target(target) {}

void MetadataReader::read() {
    // firstChildElement looks at direct children only, unlike elementsByTagName, which searches
    // all descendants.
    const QDomElement container = m_element->firstChildElement(g_strTagMetadataContainer);
    if (container.isNull()) return;
    populateFromMetadataContainer(container);
}

void MetadataReader::populateFromMetadataContainer(const QDomElement& container) {
    const QDomNodeList items = container.elementsByTagName(g_strTagMetadata);
    for (int i = 0; i < items.count(); ++i) addMetadata(items.item(i).toElement());
}

void MetadataReader::addMetadata(const QDomElement& metadata) {
    using ConfigurationValues::readUuid;
    VelmorTarn::ITarnOpaqueMetadata::MetadataInfo info;
    info.m_isPersistent = true;
    info.m_dataTypeId = readUuid(getAttValue(metadata, g_strAttDataTypeID));
    info.m_creatorId = readUuid(getAttValue(metadata, g_strAttCreatorID));
    info.m_clsId = readUuid(getAttValue(metadata, g_strAttClassID));

    QString text;
    // The data may be spread over several nodes: text containing "]]>" cannot stand in one CDATA
    // section, so pieces such as "a]]" and ">b" are joined to "a]]>b". Comments and child elements
    // add nothing.
    for (QDomNode child = metadata.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection()) text += child.nodeValue();
    }
    TarnTrace("MetadataReader::addMetadata(): data is %s\n", text.toStdString().c_str());
    const QByteArray latin1 = text.toLatin1();
    m_target->addMetadata(std::vector<unsigned char>(latin1.begin(), latin1.end()), info);
}
