// Reads the metadata items of one object of a configuration document (its MetadataContainer element) into an
// opaque metadata container. Every item read is persistent.
#pragma once

#include <QDomElement>

#include "DOMHelper.h"

namespace VelmorTarn {
class ITarnOpaqueMetadataContainer;
}

class MetadataReader : public DOMHelper {
public:
    // Neither is owned.
    MetadataReader(const QDomElement* element, VelmorTarn::ITarnOpaqueMetadataContainer* target);

    // Reads the element's own container: a MetadataContainer that is a direct child. A container further
    // down belongs to a nested object (a bus's first device, a device's first plug) and is not taken.
    void read();

    void populateFromMetadataContainer(const QDomElement& container);
    void addMetadata(const QDomElement& metadata);

private:
    const QDomElement* m_element;
    VelmorTarn::ITarnOpaqueMetadataContainer* m_target;
};
