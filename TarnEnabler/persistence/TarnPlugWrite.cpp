/*
 * Writes a plug in two places that are tied together by generated ids. The plug element under the
 * device gets metadata, identity, type and direction, while the node elements get the application,
 * MUX and control plugs with the stream values. The plug id joins the plug element to its
 * application plug, the HAL id joins that to the control plug, and a MUX id joins the control plug
 * to the isoch ID.
 */
#include "TarnPlugWrite.h"

#include <vector>

#include "ConfigurationValues.h"
#include "ITarnPlug.h"
#include "MetadataWriter.h"
#include "TarnPersistenceSchema.h"
#include "Writer.h"

using namespace ConfigurationValues;

// The plug id is drawn once per instance, because write() and writeHALProperties() must both put
// the same value into the document. It is new for each write and does not identify the live plug.
TarnPlugWrite::TarnPlugWrite(Writer* writer, QDomElement* kindElement, QDomElement* nodeApplication,
                             QDomElement* nodeController, VelmorTarn::ITarnPlug* plug)
    : m_writer(writer),
      m_kindElement(kindElement),
      m_nodeApplication(nodeApplication),
      m_nodeController(nodeController),
      m_plug(plug),
      m_plugID(QUuid::createUuid()) {}

void TarnPlugWrite::write() {
    QDomElement plugElement = m_writer->addElement(*m_kindElement, g_strTagPlug);
    MetadataWriter(m_writer, &plugElement, m_plug).write();

    // The device kind decides which child carries the plug id, and the attribute name differs with
    // it.
    if (m_kindElement->tagName() == g_strTagTarnPCDevice) {
        QDomElement pcPlug = m_writer->addElement(plugElement, g_strTagPCPlug);
        pcPlug.setAttribute(g_strAttDriverPlugID, uuidText(m_plugID));
    } else if (m_kindElement->tagName() == g_strTagTarnTransporterDevice) {
        QDomElement transporterPlug = m_writer->addElement(plugElement, g_strTagTransporterPlug);
        transporterPlug.setAttribute(g_strAttNodeAppPlugID, uuidText(m_plugID));
    }

    plugElement.setAttribute(g_strAttPlugUniqueStreamEndpointID, fromModel(m_plug->getUniqueStreamEndpointId()));
    plugElement.setAttribute(g_strAttPlugName, fromModel(m_plug->getPlugName()));
    plugElement.setAttribute(g_strAttPlugType, plugTypeWord(m_plug->getPlugType()));  // empty for other types
    plugElement.setAttribute(g_strAttPlugDirection, directionWord(m_plug->isDestination()));

    writeHALProperties();
}

void TarnPlugWrite::writeHALProperties() {
    const QString halID = fromModel(m_plug->getPlugHALID());
    QDomElement applicationPlug = m_writer->addElement(*m_nodeApplication, g_strTagNodeApplicationPlug);
    applicationPlug.setAttribute(g_strAttID, uuidText(m_plugID));
    applicationPlug.setAttribute(g_strAttImplements, halID);

    // This id only has to match between the MUX plug and the control plug below, so a fresh one is
    // made here and not kept.
    const QUuid muxID = QUuid::createUuid();
    QDomElement muxPlug = m_writer->addElement(*m_nodeController, g_strTagMUXPlug);
    muxPlug.setAttribute(g_strAttID, uuidText(muxID));
    muxPlug.setAttribute(g_strAttIsochID, decimal(m_plug->getIsochID()));

    QDomElement profile;
    // The control plug hangs from the profile, so the profile has to be in the node controller
    // before the plug is written.
    if (!getSingleElement(*m_nodeController, g_strTagNodeControlPlugProfile, profile)) return;
    QDomElement controlPlug = m_writer->addElement(profile, g_strTagNodeControlPlug);
    controlPlug.setAttribute(g_strAttID, halID);
    controlPlug.setAttribute(g_strAttMUXPlugID, uuidText(muxID));
    controlPlug.setAttribute(g_strAttSequenceID, decimal(m_plug->getSeqID()));
    controlPlug.setAttribute(g_strAttSubsequenceID, decimal(m_plug->getSubSeqID()));
    controlPlug.setAttribute(g_strAttDataType, decimal(m_plug->getDataType()));
    std::vector<UInt32> dataTypes;
    m_plug->getDataTypeList(dataTypes);
    controlPlug.setAttribute(g_strAttDataTypeCapabilities, list(dataTypes));
}
