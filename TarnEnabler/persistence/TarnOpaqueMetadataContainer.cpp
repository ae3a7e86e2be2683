/*
 * Owns the metadata items of an object and hands out pointers to those that match a filter.
 * addMetadata builds items, getData selects them through matchingMetadata, and getDataAsXML walks
 * them all without a filter.
 */
#include "TarnOpaqueMetadataContainer.h"

#include <memory>

#include "TarnObjectsSchema.h"
#include "TarnOpaqueMetadata.h"

using VelmorTarn::ITarnOpaqueMetadata;

TarnOpaqueMetadataContainer::~TarnOpaqueMetadataContainer() {
    for (ITarnOpaqueMetadata* item : m_items) delete item;
}

void TarnOpaqueMetadataContainer::addMetadata(const std::vector<unsigned char>& data,
                                              const ITarnOpaqueMetadata::MetadataInfo& info) {
    auto item = std::make_unique<TarnOpaqueMetadata>(info);
    item->setData(data);
    // The unique_ptr keeps ownership until the list has the pointer, so a push_back that throws
    // frees the item instead of leaking it.
    m_items.push_back(item.get());
    item.release();
}

void TarnOpaqueMetadataContainer::getData(std::vector<ITarnOpaqueMetadata*>& items,
                                          const ITarnOpaqueMetadata::MetadataInfo& filter) {
    for (ITarnOpaqueMetadata* item : m_items) {
        // Matches are appended and stay owned by the container; the caller must not delete them.
        if (matchingMetadata(*item, filter)) items.push_back(item);
    }
}

bool TarnOpaqueMetadataContainer::matchingMetadata(const ITarnOpaqueMetadata& item,
                                                   const ITarnOpaqueMetadata::MetadataInfo& filter) {
    if (!item.isPersistent() || !filter.m_isPersistent) return false;
    // A null ID in the filter matches anything. A persistent filter with only m_creatorId set
    // returns every persistent item of that creator, whatever its data type.
    if (!filter.m_dataTypeId.isNull() && item.getDataTypeId() != filter.m_dataTypeId) return false;
    if (!filter.m_creatorId.isNull() && item.getCreatorId() != filter.m_creatorId) return false;
    if (!filter.m_clsId.isNull() && item.getClsId() != filter.m_clsId) return false;
    return true;
}

void TarnOpaqueMetadataContainer::getDataAsXML(QString& text) const {
    using namespace TarnObjectsSchema;
    QString result = g_strTagMetadataContainerOpen;
    for (const ITarnOpaqueMetadata* item : m_items) {
        QString itemText;
        item->getDataAsXML(itemText);
        result += itemText;
    }
    text = result + g_strTagMetadataContainerClose;
}
