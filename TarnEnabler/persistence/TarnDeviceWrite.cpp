/*
 * Builds the document entries for one device in two places: a device element under the bus and a
 * Transporter entry under HALs, tied together by one fresh UUID. Control runs from write() through
 * addTarnDeviceElement to addKindElement, which makes the UUID, has setUpHALsElement create the
 * HALs entry and then writes the plugs. The two node elements kept as members pass from
 * setUpHALsElement to the plug writer, so no plug may be written before that step has run.
 */
#include "TarnDeviceWrite.h"

#include <string>
#include <vector>

#include "ConfigurationValues.h"
#include "DeviceMetadataHelper.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "MetadataWriter.h"
#include "TarnPersistenceSchema.h"
#include "TarnPlugWrite.h"
#include "Writer.h"

using namespace ConfigurationValues;

namespace {

// HAL properties of a transporter that the profile sample rate depends on.
const std::string kWordClockMasterProperty = "IsWordClockMaster";
const std::string kActualSampleRateProperty = "ActualSFC";
const std::string kWordClockMasterOn = "On";

}  // namespace

TarnDeviceWrite::TarnDeviceWrite(Writer* writer, QDomElement* parent, QDomElement* hals,
                                 VelmorTarn::ITarnDevice* device)
    : m_writer(writer), m_parent(parent), m_hals(hals), m_device(device) {}

void TarnDeviceWrite::write() {
    QDomElement deviceElement = m_writer->addElement(*m_parent, g_strTagDevice);
    QDomElement phy = m_writer->addElement(deviceElement, g_strTagPHY);
    QDomElement port = m_writer->addElement(phy, g_strTagPort);
    m_writer->addAttribute(port, g_strAttPortID);
    m_writer->addAttribute(port, g_strAttPortConnectorType);

    addTarnDeviceElement(deviceElement);

    // QDomElement is a handle to a shared node, so attributes set here, after the children were
    // added, still land in the document.
    deviceElement.setAttribute(g_strAttDevVendor, fromModel(m_device->getNameString(VelmorTarn::kNameStringVendor)));
    deviceElement.setAttribute(g_strAttDevModel, fromModel(m_device->getNameString(VelmorTarn::kNameStringModel)));
    deviceElement.setAttribute(g_strAttDevNickname,
                               fromModel(m_device->getNameString(VelmorTarn::kNameStringNickName)));
    deviceElement.setAttribute(g_strAttDevGuid, hexGuid(m_device->getGUID()));
    const TransporterModelID halID = m_device->getHALID();
    deviceElement.setAttribute(g_strAttDevVendorID, decimal(halID.vendorID));
    deviceElement.setAttribute(g_strAttDevModelID, decimal(halID.modelID));
}

void TarnDeviceWrite::addTarnDeviceElement(QDomElement& deviceElement) {
    QDomElement tarnDevice = m_writer->addElement(deviceElement, g_strTagTarnDevice);
    // Has to come before the MetadataWriter, which takes the metadata from the same device.
    DeviceMetadataHelper(m_device).buildMetadataForDevice();
    MetadataWriter(m_writer, &tarnDevice, m_device).write();
    if (m_device->isStreamingDriver()) {
        addTarnPCElement(tarnDevice);
    } else {
        addTarnTransporterElement(tarnDevice);
    }
}

void TarnDeviceWrite::addTarnPCElement(QDomElement& tarnDevice) {
    addKindElement(tarnDevice, g_strTagTarnPCDevice, g_strAttAssociatedPCTransporter);
}

void TarnDeviceWrite::addTarnTransporterElement(QDomElement& tarnDevice) {
    addKindElement(tarnDevice, g_strTagTarnTransporterDevice, g_strAttAssociatedDeviceTransporter);
}

void TarnDeviceWrite::addKindElement(QDomElement& tarnDevice, const QString& kind,
                                     const QString& transporterAttribute) {
    QDomElement kindElement = m_writer->addElement(tarnDevice, kind);
    // Made anew on each write, so saving a device twice gives two different IDs. It must exist
    // before setUpHALsElement, which stores it as the halID that the attribute set below refers
    // to.
    m_transporterID = QUuid::createUuid();
    kindElement.setAttribute(transporterAttribute, uuidText(m_transporterID));
    setUpHALsElement();
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    m_device->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* plug : plugs) addTarnPlugElement(kindElement, plug);
}

void TarnDeviceWrite::setUpHALsElement() {
    QDomElement transporter = m_writer->addElement(*m_hals, g_strTagTransporter);
    transporter.setAttribute(g_strAttHALID, uuidText(m_transporterID));
    QDomElement deviceTransporter = m_writer->addElement(transporter, g_strTagDeviceTransporter);
    m_nodeApplication = m_writer->addElement(deviceTransporter, g_strTagNodeApplication);
    m_nodeController = m_writer->addElement(deviceTransporter, g_strTagNodeController);
    QDomElement profile = m_writer->addElement(m_nodeController, g_strTagNodeControlPlugProfile);

    std::vector<unsigned int> audioPlugIds;
    m_device->getPlugIds(true, VelmorTarn::kPlugTypeAudio, audioPlugIds);
    // Destination plugs come first; source plugs are asked for only when the device has no audio
    // destination. If the list comes back as 3, 5, plug 3 supplies the profile rate.
    if (audioPlugIds.empty()) m_device->getPlugIds(false, VelmorTarn::kPlugTypeAudio, audioPlugIds);
    if (audioPlugIds.empty()) {
        // Without an audio plug no rate is worked out, not even for a word-clock master; the
        // attribute is added with no value passed from here.
        m_writer->addAttribute(profile, g_strAttProfileSampleRate);
        return;
    }
    profile.setAttribute(g_strAttProfileSampleRate, decimal(profileSampleRate(audioPlugIds.front())));
}

// A word-clock master runs at the rate it measures; every other device at the rate of its first audio plug.
UInt32 TarnDeviceWrite::profileSampleRate(unsigned int firstAudioPlugId) {
    UInt32 rate = 0;
    if (!m_device->isStreamingDriver()) {
        // The starting value matters: a device may return noErr and leave the string alone, as
        // TarnPlaceholderDevice does, and then counts as no master.
        std::string wordClockMaster = "Off";
        if (m_device->getHALProperty(kWordClockMasterProperty, wordClockMaster) == noErr &&
            wordClockMaster == kWordClockMasterOn) {
            std::string actualRate;
            if (m_device->getHALProperty(kActualSampleRateProperty, actualRate) == noErr) {
                rate = readDecimal(fromModel(actualRate));
            }
        }
    }
    // 0 stands for no measured rate. A master that measures 48000 skips this step; a device that
    // is no master, or whose reading comes out as 0, takes the plug's rate. If the plug is not
    // found either, 0 is written.
    if (rate == 0) {
        VelmorTarn::ITarnPlug* plug = m_device->getPlug(firstAudioPlugId);
        if (plug != nullptr) rate = plug->getSampleRate();
    }
    return rate;
}

void TarnDeviceWrite::addTarnPlugElement(QDomElement& kindElement, VelmorTarn::ITarnPlug* plug) {
    TarnPlugWrite(m_writer, &kindElement, &m_nodeApplication, &m_nodeController, plug).write();
}
