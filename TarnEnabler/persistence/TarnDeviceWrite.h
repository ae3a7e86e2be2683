// Writes one device of a bus: its IEEE1394Device element with names and identity, its metadata, one
// TarnDevicePlug per plug, and its Transporter entry under HALs with the profile sample rate and the stream data
// of every plug. One instance per device, for the time of its write.
#pragma once

#include <QDomElement>
#include <QUuid>

#include "DOMHelper.h"
#include "MacTypes.h"

class Writer;

namespace VelmorTarn {
class ITarnDevice;
class ITarnPlug;
}  // namespace VelmorTarn

class TarnDeviceWrite : public DOMHelper {
public:
    // parent is the IEEE1394Bus element, hals the writer's HALs element; nothing is owned.
    TarnDeviceWrite(Writer* writer, QDomElement* parent, QDomElement* hals, VelmorTarn::ITarnDevice* device);

    void write();

    void addTarnDeviceElement(QDomElement& deviceElement);
    void addTarnPCElement(QDomElement& tarnDevice);
    void addTarnTransporterElement(QDomElement& tarnDevice);
    void setUpHALsElement();
    void addTarnPlugElement(QDomElement& kindElement, VelmorTarn::ITarnPlug* plug);

private:
    void addKindElement(QDomElement& tarnDevice, const QString& kind, const QString& transporterAttribute);
    UInt32 profileSampleRate(unsigned int firstAudioPlugId);

    Writer* m_writer;
    QDomElement* m_parent;
    QDomElement* m_hals;
    VelmorTarn::ITarnDevice* m_device;
    QUuid m_transporterID;
    QDomElement m_nodeApplication;
    QDomElement m_nodeController;
};
