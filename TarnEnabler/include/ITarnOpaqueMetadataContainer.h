// The metadata items of one object. The container owns its items; pointers it hands out stay its own.
#pragma once

#include <vector>

#include "ITarnOpaqueMetadata.h"

namespace VelmorTarn {

class ITarnOpaqueMetadataContainer {
public:
    virtual ~ITarnOpaqueMetadataContainer() = default;
    // Appends a new item with a copy of the bytes; an item with the same ids stays, the new one follows it.
    virtual void addMetadata(const std::vector<unsigned char>& data,
                             const ITarnOpaqueMetadata::MetadataInfo& info) = 0;
    // Appends to items, in insertion order, every persistent item that the filter accepts.
    virtual void getData(std::vector<ITarnOpaqueMetadata*>& items,
                         const ITarnOpaqueMetadata::MetadataInfo& filter) = 0;
};

}  // namespace VelmorTarn
