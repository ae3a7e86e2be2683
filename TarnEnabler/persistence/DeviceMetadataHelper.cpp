/*
 * Carries a device's two channel selection masks between its HAL properties and one metadata item
 * on the device. Building takes the item's existing document, or a fresh skeleton, puts the
 * current masks into it and stores the text back as bytes. Reading goes the other way: the item is
 * looked up, parsed, and its masks land in two member strings behind the getters. Nothing here
 * sets the masks on the device again.
 */
#include "DeviceMetadataHelper.h"

#include "ConfigurationValues.h"
#include "ETarnException.h"
#include "GuardedXmlParser.h"
#include "ITarnDevice.h"
#include "ITarnOpaqueMetadataContainer.h"
#include "TarnPersistenceSchema.h"
#include "TarnTrace.h"
#include "XmlSerialiser.h"
#include "tCMS.h"

namespace {

// The transporters' HAL properties that hold the selection masks of the device's channel maps.
const std::string kSelInputMaskProperty = "selInputChanMask";
const std::string kSelOutputMaskProperty = "selOutputChanMask";

}  // namespace

DeviceMetadataHelper::DeviceMetadataHelper(VelmorTarn::ITarnDevice* device) : m_device(device) {}

// Serves both as the search filter for the item and as the record of a newly added one, so what is
// added here is found again by the next lookup. The two uses must stay in step.
VelmorTarn::ITarnOpaqueMetadata::MetadataInfo DeviceMetadataHelper::metadataInfo() {
    VelmorTarn::ITarnOpaqueMetadata::MetadataInfo info;
    info.m_isPersistent = true;
    info.m_creatorId = tCMS::c_metadataCreatorID;
    return info;
}

VelmorTarn::ITarnOpaqueMetadata* DeviceMetadataHelper::getMetadataFromDevice() {
    VelmorTarn::ITarnOpaqueMetadataContainer* container = m_device->getMetadataContainer();
    if (container == nullptr) return nullptr;
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    container->getData(items, metadataInfo());
    // If several items match, the first one is used and the others are left alone.
    return items.empty() ? nullptr : items.front();
}

void DeviceMetadataHelper::buildMetadataForDevice() {
    VelmorTarn::ITarnOpaqueMetadata* item = getMetadataFromDevice();
    QDomDocument document;
    if (item != nullptr) {
        // Starting from the stored document keeps whatever else it holds; only the text of the two
        // mask elements is replaced.
        getDomDocument(item, document);
    } else {
        constructDomDocument(document);
    }
    // Both properties are read before the item is touched, so an exception from here cannot leave
    // it half updated.
    populateDomDocument(document);

    // Written without indentation, so the text needs no trimming and blanks inside a mask survive.
    QString text;
    QString error;
    if (!XmlSerialiser::serialise(document, XmlSerialiser::Layout::Compact, nullptr, text, error)) {
        TarnTrace("DeviceMetadataHelper::buildMetadata(). Masks cannot be kept: %s\n", error.toStdString().c_str());
        return;
    }
    std::vector<unsigned char> bytes;
    convertStringToVector(text, bytes);
    // The found item is overwritten in place. Adding another would leave two matches, and the
    // lookup takes only the first.
    if (item != nullptr) {
        item->setData(bytes);
    } else if (VelmorTarn::ITarnOpaqueMetadataContainer* container = m_device->getMetadataContainer()) {
        container->addMetadata(bytes, metadataInfo());
    }
}

void DeviceMetadataHelper::getDomDocument(VelmorTarn::ITarnOpaqueMetadata* item, QDomDocument& document) {
    QString text;
    item->getDataAsString(text);
    GuardedXmlParser::parse(text, document);  // a failure leaves the document empty
}

void DeviceMetadataHelper::constructDomDocument(QDomDocument& document) {
    // The root is appended to the document itself, which makes it the documentElement() that the
    // mask lookups start from.
    QDomElement root = addElement(document, document, g_strTagtCMS);
    QDomElement device = addElement(document, root, g_strTagMetadataDevice);
    addElement(document, device, g_strTagSelInputChannels);
    addElement(document, device, g_strTagSelOutputChannels);
}

void DeviceMetadataHelper::populateDomDocument(QDomDocument& document) {
    // For the streaming driver the elements keep what they had: no text in a new skeleton, the
    // earlier text in an existing item.
    if (m_device->isStreamingDriver()) return;
    setMaskElement(document, g_strTagSelInputChannels, kSelInputMaskProperty,
                   "DeviceMetadataHelper::buildMetadata(). Sel input channels value set: ");
    setMaskElement(document, g_strTagSelOutputChannels, kSelOutputMaskProperty,
                   "DeviceMetadataHelper::buildMetadata(). Sel Output channels value set: ");
}

void DeviceMetadataHelper::setMaskElement(QDomDocument& document, const QString& tag, const std::string& property,
                                          const char* trace) {
    QDomElement element;
    if (!getSingleElement(document.documentElement(), tag, element)) return;
    std::string value;
    const OSStatus status = m_device->getHALProperty(property, value);
    // The device's own status becomes the thrown code. If the second mask fails, the first is
    // already in the document, but that document is local to buildMetadataForDevice and is dropped
    // with it.
    if (status != noErr) throw static_cast<ETarnCode>(status);
    setElementText(document, element, ConfigurationValues::fromModel(value));
    TarnTrace("%s%s\n", trace, value.c_str());
}

void DeviceMetadataHelper::convertStringToVector(const QString& text, std::vector<unsigned char>& bytes) {
    // One byte per character keeps both lengths equal: U+00E9 becomes the single byte E9, where
    // UTF-8 would need two.
    const QByteArray latin1 = text.toLatin1();
    bytes.assign(latin1.begin(), latin1.end());
}

void DeviceMetadataHelper::populateFromDeviceMetadata() {
    VelmorTarn::ITarnOpaqueMetadata* item = getMetadataFromDevice();
    if (item == nullptr) return;
    extractValuesFromMetadata(item);
}

void DeviceMetadataHelper::extractValuesFromMetadata(VelmorTarn::ITarnOpaqueMetadata* item) {
    QDomDocument document;
    getDomDocument(item, document);
    // An element that is not found gives an empty string, which replaces an earlier mask; this
    // differs from a missing item, where both masks stay.
    const auto maskText = [this, &document](const QString& tag) {
        QDomElement element;
        if (!getSingleElement(document.documentElement(), tag, element)) return std::string();
        return ConfigurationValues::toModel(element.text());
    };
    m_selInputChannels = maskText(g_strTagSelInputChannels);
    TarnTrace("DeviceMetadataHelper::extractValuesFromMetadata(). Value extracted for sel input channels is: %s\n",
              m_selInputChannels.c_str());
    m_selOutputChannels = maskText(g_strTagSelOutputChannels);
    TarnTrace("DeviceMetadataHelper::extractValuesFromMetadata(). Value extracted for sel output channels is: %s\n",
              m_selOutputChannels.c_str());
}
