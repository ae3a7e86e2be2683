// Keeps a device's selected input and output channel masks (its HAL properties "selInputChanMask" and
// "selOutputChanMask") as an opaque metadata item of the device under the service's creator id, so that they
// travel with the device in a saved configuration and can be set again after a restore. The item's bytes are a
// small XML text: <tCMS><Device><selInputChannels>mask</selInputChannels><selOutputChannels>mask
// </selOutputChannels></Device></tCMS>, written without white space between the elements.
#pragma once

#include <string>
#include <vector>

#include <QDomDocument>
#include <QString>

#include "DOMHelper.h"
#include "ITarnOpaqueMetadata.h"

namespace VelmorTarn {
class ITarnDevice;
}

class DeviceMetadataHelper : public DOMHelper {
public:
    // The device is not owned.
    explicit DeviceMetadataHelper(VelmorTarn::ITarnDevice* device);

    // Creates or refreshes the device's item from its two HAL properties (not read for the computer's
    // streaming driver). A property the device refuses propagates and leaves the item as it was.
    void buildMetadataForDevice();
    // Fills the two masks from the device's item; without an item they stay as they are.
    void populateFromDeviceMetadata();

    const std::string& getSelInputChannels() const { return m_selInputChannels; }
    const std::string& getSelOutputChannels() const { return m_selOutputChannels; }

    // The service's item of the device, or null.
    VelmorTarn::ITarnOpaqueMetadata* getMetadataFromDevice();
    // Parses the item's text into document; text that is not XML leaves it empty.
    void getDomDocument(VelmorTarn::ITarnOpaqueMetadata* item, QDomDocument& document);
    // The skeleton: tCMS > Device > selInputChannels, selOutputChannels, all without text.
    void constructDomDocument(QDomDocument& document);
    // Sets the masks' elements to the device's current HAL properties.
    void populateDomDocument(QDomDocument& document);
    // Each character as its 8-bit (Latin-1) code.
    void convertStringToVector(const QString& text, std::vector<unsigned char>& bytes);
    void extractValuesFromMetadata(VelmorTarn::ITarnOpaqueMetadata* item);

    // The record of the item: persistent, created by the service, every other id null.
    static VelmorTarn::ITarnOpaqueMetadata::MetadataInfo metadataInfo();

private:
    void setMaskElement(QDomDocument& document, const QString& tag, const std::string& property,
                        const char* trace);

    std::string m_selInputChannels;
    std::string m_selOutputChannels;
    VelmorTarn::ITarnDevice* m_device;
};
