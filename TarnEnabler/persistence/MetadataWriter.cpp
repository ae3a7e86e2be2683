/*
 * Writes an object's metadata items into the configuration document, each as an element with its
 * data as CDATA and three ids as attributes. New elements go through the Writer, while the
 * attributes are set directly.
 */
#include "MetadataWriter.h"

#include <vector>

#include "ConfigurationValues.h"
#include "ITarnObject.h"
#include "ITarnOpaqueMetadataContainer.h"
#include "TarnPersistenceSchema.h"
#include "TarnTrace.h"
#include "Writer.h"

MetadataWriter::MetadataWriter(Writer* writer, QDomElement* parent, VelmorTarn::ITarnObject* object)
    : m_writer(writer), m_parent(parent), m_object(object) {}

void MetadataWriter::write() {
    // Added before the null check, so an object without a metadata container still gets an empty
    // element.
    QDomElement container = addContainerToParent();
    VelmorTarn::ITarnOpaqueMetadataContainer* metadata = m_object->getMetadataContainer();
    if (metadata == nullptr) return;
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    // The default record names no particular creator, so the items are not limited to the
    // service's own.
    metadata->getData(items, VelmorTarn::ITarnOpaqueMetadata::MetadataInfo{});  // every persistent item
    for (VelmorTarn::ITarnOpaqueMetadata* item : items) addMetadataToContainer(container, item);
}

QDomElement MetadataWriter::addContainerToParent() {
    return m_writer->addElement(*m_parent, g_strTagMetadataContainer);
}

void MetadataWriter::addMetadataToContainer(QDomElement& container, VelmorTarn::ITarnOpaqueMetadata* item) {
    QDomElement metadata = m_writer->addElement(container, g_strTagMetadata);
    QString text;
    item->getDataAsString(text);
    TarnTrace("MetadataWriter::addMetadataToContainer(): metadata text = %s\n", text.toStdString().c_str());
    // Item data can itself be XML, such as the device's mask text; in CDATA its "<" and "&" need
    // no escaping.
    m_writer->setElementTextAsCDATA(metadata, text);
    addAttributesToMetadata(metadata, item);
}

// These are the same three attributes that MetadataReader::addMetadata reads back, so both sides
// must change together.
void MetadataWriter::addAttributesToMetadata(QDomElement& metadata, VelmorTarn::ITarnOpaqueMetadata* item) {
    using ConfigurationValues::uuidText;
    metadata.setAttribute(g_strAttDataTypeID, uuidText(item->getDataTypeId()));
    metadata.setAttribute(g_strAttCreatorID, uuidText(item->getCreatorId()));
    metadata.setAttribute(g_strAttClassID, uuidText(item->getClsId()));
}
