// One item of opaque metadata: bytes that an application or the service attaches to a bus manager, device or
// plug, keyed by data type, creator and class ids. The enabler never looks inside the bytes.
#pragma once

#include <vector>

#include <QString>
#include <QUuid>

namespace VelmorTarn {

class ITarnOpaqueMetadata {
public:
    // Describes an item, and also serves as a search filter in which a null id matches any value.
    struct MetadataInfo {
        bool m_isPersistent = true;  // saved with the configuration
        QUuid m_dataTypeId;          // what the bytes hold
        QUuid m_creatorId;           // who made the item
        QUuid m_reservedId3;         // carried with the record; nothing gives it a value
        QUuid m_clsId;               // the item's class
        QUuid m_reservedId5;         // carried with the record; nothing gives it a value
    };

    virtual ~ITarnOpaqueMetadata() = default;
    // An independent copy; the caller owns it.
    virtual ITarnOpaqueMetadata* clone() const = 0;
    virtual void setData(const std::vector<unsigned char>& data) = 0;
    // Replaces the contents of data with a copy of the item's bytes.
    virtual void getData(std::vector<unsigned char>& data) const = 0;
    virtual bool isPersistent() const = 0;
    virtual QUuid getDataTypeId() const = 0;
    virtual QUuid getCreatorId() const = 0;
    virtual QUuid getClsId() const = 0;
    // The bytes as Latin-1 text, up to the first zero byte.
    virtual void getDataAsString(QString& text) const = 0;
    // The item's state text: <metadata><![CDATA[text]]></metadata>.
    virtual void getDataAsXML(QString& text) const = 0;
};

}  // namespace VelmorTarn
