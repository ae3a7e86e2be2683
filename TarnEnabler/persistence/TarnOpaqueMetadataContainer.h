// The metadata items of one object, in insertion order. Items are never removed one by one; the container
// deletes them all when it goes.
#pragma once

#include "ITarnOpaqueMetadataContainer.h"

class TarnOpaqueMetadataContainer : public VelmorTarn::ITarnOpaqueMetadataContainer {
public:
    TarnOpaqueMetadataContainer() = default;
    ~TarnOpaqueMetadataContainer() override;
    TarnOpaqueMetadataContainer(const TarnOpaqueMetadataContainer&) = delete;
    TarnOpaqueMetadataContainer& operator=(const TarnOpaqueMetadataContainer&) = delete;

    void addMetadata(const std::vector<unsigned char>& data,
                     const VelmorTarn::ITarnOpaqueMetadata::MetadataInfo& info) override;
    void getData(std::vector<VelmorTarn::ITarnOpaqueMetadata*>& items,
                 const VelmorTarn::ITarnOpaqueMetadata::MetadataInfo& filter) override;

    // Whether a search with filter returns item. Items that are not persistent, and filters that ask for
    // non-persistent items, never match: such items stay out of searches and so out of saved configurations.
    static bool matchingMetadata(const VelmorTarn::ITarnOpaqueMetadata& item,
                                 const VelmorTarn::ITarnOpaqueMetadata::MetadataInfo& filter);
    // <metadataContainer>, the state text of every item (persistent or not), </metadataContainer>.
    void getDataAsXML(QString& text) const;

private:
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> m_items;
};
