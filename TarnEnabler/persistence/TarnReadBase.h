// The metadata container of a bus, device or plug read from a configuration. A consumer that takes the
// container over (the restorer, a placeholder device) sets the field to null; the object then deletes nothing.
#pragma once

#include <QDomElement>

class TarnOpaqueMetadataContainer;

class TarnReadBase {
public:
    TarnReadBase();
    virtual ~TarnReadBase();
    TarnReadBase(const TarnReadBase&) = delete;
    TarnReadBase& operator=(const TarnReadBase&) = delete;

    // Reads the element's own MetadataContainer (a direct child) into the held container.
    void populateMetadataContainer(const QDomElement& element);

    TarnOpaqueMetadataContainer* m_metadataContainer;
};
