// Writes one plug of a device: its TarnDevicePlug element with metadata and plug id, and its stream data in
// the device's NodeApplication and NodeController. One instance per plug, for the time of its write.
#pragma once

#include <QDomElement>
#include <QUuid>

#include "DOMHelper.h"

class Writer;

namespace VelmorTarn {
class ITarnPlug;
}

class TarnPlugWrite : public DOMHelper {
public:
    // kindElement is the device's TarnPC or TarnTransporter element; nothing is owned.
    TarnPlugWrite(Writer* writer, QDomElement* kindElement, QDomElement* nodeApplication,
                  QDomElement* nodeController, VelmorTarn::ITarnPlug* plug);

    void write();
    void writeHALProperties();

private:
    Writer* m_writer;
    QDomElement* m_kindElement;
    QDomElement* m_nodeApplication;
    QDomElement* m_nodeController;
    VelmorTarn::ITarnPlug* m_plug;
    QUuid m_plugID;
};
