/*
 * Reads and rewrites the XML item that marks a bus configuration as a multi-device preset.
 * setMetadata comes first: it finds the item, takes the flag and name from it and, if the flag is
 * set, records the GUIDs of the connected devices. presetDevicesPresent later compares that record
 * with the bus, and setPresetInvalid writes the item back switched off. The methods share the item
 * pointer, and those that read or write the item do nothing while it is null.
 */
#include "MetadataHelper.h"

#include <algorithm>

#include <QByteArray>
#include <QDomElement>
#include <QDomText>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnOpaqueMetadata.h"
#include "ITarnOpaqueMetadataContainer.h"

const char kPresetMetadataCreator[] = "{86e7bf21-8bcf-4021-a8b6-a45de36aded3}";
const QUuid c_applicationID(kPresetMetadataCreator);
const QString g_strMultidevice("Multidevice");
const QString g_strPresetName("PresetName");

namespace {

// The value of the multi-device element that marks a multi-device preset; nothing else does.
const QString kMultideviceOn("1");
// What setPresetInvalid writes into the multi-device element.
const QString kMultideviceOff("0");

// The connected devices of a bus manager, placeholders left out.
std::vector<VelmorTarn::ITarnDevice*> connectedDevices(VelmorTarn::ITarnBusManager* busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    std::erase_if(devices, [](VelmorTarn::ITarnDevice* device) { return !device->isConnected(); });
    return devices;
}

}  // namespace

QDomElement MetadataHelper::firstElement(const QDomElement& root, const QString& tag) {
    // Stays null when nothing is found, so its text is empty and the multi-device flag reads as
    // false.
    QDomElement element;
    getSingleElement(root, tag, element);
    return element;
}

void MetadataHelper::resetData() {
    m_pMetadata = nullptr;
    m_bMultidevice = false;
    m_presetName.clear();
}

void MetadataHelper::setMetadata(VelmorTarn::ITarnBusManager* busManager) {
    resetData();
    // A second read must not record the preset's devices twice, or presetDevicesPresent could never succeed.
    m_deviceGUIDs.clear();

    VelmorTarn::ITarnOpaqueMetadata::MetadataInfo filter;
    filter.m_isPersistent = true;
    filter.m_creatorId = m_creatorId;
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    if (VelmorTarn::ITarnOpaqueMetadataContainer* container = busManager->getMetadataContainer()) {
        container->getData(items, filter);
    }
    // Only the first matching item counts; further ones are ignored.
    if (!items.empty() && items.front() != nullptr) {
        m_pMetadata = items.front();
        extractValuesFromMetadata();
    }
    // Must follow the extraction, which sets the flag tested here.
    if (m_bMultidevice) populateDeviceGUIDVector(busManager);
}

void MetadataHelper::extractValuesFromMetadata() {
    if (m_pMetadata == nullptr) return;
    QDomDocument document;
    getDomDocument(document);
    const QDomElement root = document.documentElement();
    m_bMultidevice = firstElement(root, g_strMultidevice).text() == kMultideviceOn;
    m_presetName = firstElement(root, g_strPresetName).text();
}

void MetadataHelper::getDomDocument(QDomDocument& document) {
    if (m_pMetadata == nullptr) return;
    QString text;
    m_pMetadata->getDataAsString(text);
    // Parsed apart, so that a failed parse cannot disturb the caller's document.
    QDomDocument parsed;
    if (parsed.setContent(text)) document = parsed;
}

void MetadataHelper::setDomDocumentAsMetadata(QDomDocument& document) {
    if (m_pMetadata == nullptr) return;
    // No indentation means no line breaks or blanks between elements, while texts and attributes keep theirs.
    const QByteArray text = document.toString(-1).toLatin1();
    // An item whose text did not parse leaves an empty document here, and its old bytes are then
    // kept.
    if (text.isEmpty()) return;
    m_pMetadata->setData(std::vector<unsigned char>(text.begin(), text.end()));
}

void MetadataHelper::populateDeviceGUIDVector(VelmorTarn::ITarnBusManager* busManager) {
    for (VelmorTarn::ITarnDevice* device : connectedDevices(busManager)) m_deviceGUIDs.push_back(device->getGUID());
}

bool MetadataHelper::presetDevicesPresent(VelmorTarn::ITarnBusManager* busManager) {
    // Works on a copy and strikes out one entry per connected device: with A and B recorded and A
    // and C connected, B remains and the answer is false. Extra devices do not matter, and an
    // empty record gives true.
    std::vector<UInt64> missing = m_deviceGUIDs;
    for (VelmorTarn::ITarnDevice* device : connectedDevices(busManager)) {
        auto found = std::find(missing.begin(), missing.end(), device->getGUID());
        if (found != missing.end()) missing.erase(found);
    }
    return missing.empty();
}

void MetadataHelper::setPresetInvalid() {
    if (m_pMetadata == nullptr) return;
    QDomDocument document;
    getDomDocument(document);
    const QDomElement root = document.documentElement();
    // QDom nodes are handles into the document's tree, so setData on them changes the document
    // stored below.
    QDomText text;
    if (getTextNode(firstElement(root, g_strMultidevice), text)) text.setData(kMultideviceOff);
    QDomText name;
    if (getTextNode(firstElement(root, g_strPresetName), name)) name.setData(QString());
    setDomDocumentAsMetadata(document);
    // Comes last, as storing needs the item pointer that this clears; the recorded GUIDs stay
    // until the next setMetadata.
    resetData();
}
