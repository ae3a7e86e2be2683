// The preset metadata of a bus: an XML item, attached by the applications of this system to the bus of a
// configuration or template file, that says whether the file is a multi-device preset and what it is called.
// The helper finds the item on a bus manager, reads its two values, remembers which devices were connected when
// a multi-device preset was read, tells whether they are all still there, and rewrites the item once the preset
// no longer holds.
#pragma once

#include <QDomDocument>
#include <QString>
#include <QUuid>
#include <vector>

#include "DOMHelper.h"
#include "MacTypes.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnOpaqueMetadata;
}  // namespace VelmorTarn

// The creator id under which the applications of this system write the preset metadata item, as text and as the
// wrapper's id; the two elements read from the item's document.
extern const char kPresetMetadataCreator[];
extern const QUuid c_applicationID;
extern const QString g_strMultidevice;
extern const QString g_strPresetName;

class MetadataHelper : public DOMHelper {
public:
    // Reads the item of the wrapper's creator id, or of the one given.
    MetadataHelper() : MetadataHelper(c_applicationID) {}
    explicit MetadataHelper(const QUuid& creatorId) : m_creatorId(creatorId) {}
    ~MetadataHelper() override = default;
    MetadataHelper(const MetadataHelper&) = delete;
    MetadataHelper& operator=(const MetadataHelper&) = delete;

    // Forgets what was read before, then reads the bus manager's preset item; for a multi-device preset it
    // records the devices connected now.
    void setMetadata(VelmorTarn::ITarnBusManager* busManager);
    // Sets the multi-device flag and the preset name from the item's document; nothing without an item.
    void extractValuesFromMetadata();
    // Parses the item's text into document; leaves it unchanged without an item or when the text is not XML.
    void getDomDocument(QDomDocument& document);
    // Stores the document, serialised without indentation, as the item's bytes; nothing without an item.
    void setDomDocumentAsMetadata(QDomDocument& document);
    // Appends the GUID of every connected device of the bus manager.
    void populateDeviceGUIDVector(VelmorTarn::ITarnBusManager* busManager);
    // Whether every recorded device is on the bus manager and connected, each counted once.
    bool presetDevicesPresent(VelmorTarn::ITarnBusManager* busManager);
    // Rewrites the item as no multi-device preset and without a name, then forgets it.
    void setPresetInvalid();
    void resetData();

    bool isMultidevice() const { return m_bMultidevice; }
    const QString& presetName() const { return m_presetName; }

private:
    // The first element named tag below root, at any depth; a null element (empty text) when there is none.
    QDomElement firstElement(const QDomElement& root, const QString& tag);

    QUuid m_creatorId;
    VelmorTarn::ITarnOpaqueMetadata* m_pMetadata = nullptr;  // owned by the bus manager's container
    bool m_bMultidevice = false;
    QString m_presetName;
    std::vector<UInt64> m_deviceGUIDs;
};
