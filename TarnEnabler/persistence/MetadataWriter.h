// Writes the persistent metadata items of one bus manager, device or plug as a MetadataContainer element with
// one Metadata element per item, through the element operations of the configuration writer.
#pragma once

#include <QDomElement>

class Writer;

namespace VelmorTarn {
class ITarnObject;
class ITarnOpaqueMetadata;
}  // namespace VelmorTarn

class MetadataWriter {
public:
    // None of the three is owned.
    MetadataWriter(Writer* writer, QDomElement* parent, VelmorTarn::ITarnObject* object);

    // Appends the container element as the parent's last child, also when the object has no item to write.
    void write();

    QDomElement addContainerToParent();
    void addMetadataToContainer(QDomElement& container, VelmorTarn::ITarnOpaqueMetadata* item);
    void addAttributesToMetadata(QDomElement& metadata, VelmorTarn::ITarnOpaqueMetadata* item);

private:
    Writer* m_writer;
    QDomElement* m_parent;
    VelmorTarn::ITarnObject* m_object;
};
