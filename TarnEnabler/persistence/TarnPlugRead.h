// One plug read from a configuration document: its identity, type and direction, its stream data from the
// device's HALs entry, its metadata and the plugs that Patch elements connect it to.
#pragma once

#include <string>
#include <vector>

#include <QDomElement>
#include <QString>

#include "DOMHelper.h"
#include "ITarnPlug.h"
#include "MacTypes.h"
#include "TarnReadBase.h"

class TarnDeviceRead;

class TarnPlugRead : public DOMHelper, public TarnReadBase {
public:
    explicit TarnPlugRead(TarnDeviceRead* parent);

    // nodeApplication and nodeController are the parent device's elements; the plug keeps pointers to them.
    void populate(const QDomElement& plug, QDomElement& nodeApplication, QDomElement& nodeController);
    void populateFromPCPlug(const QDomElement& pcPlug);
    void populateFromTransporterPlug(const QDomElement& transporterPlug);
    void populateFromHALsElements();
    // Appends other when the two differ in direction; a repeated connection is listed again.
    void addConnectedPlug(TarnPlugRead* other);

    bool m_isDestination = false;
    UInt32 m_plugType = VelmorTarn::kPlugTypeVoid;
    UInt32 m_isochID = 0;
    UInt32 m_sequence = 0;
    UInt32 m_subsequence = 0;
    UInt32 m_dataType = 0;
    std::string m_uniqueStreamEndpointID;
    std::string m_plugName;
    UInt32 m_sampleRate = 0;
    std::vector<UInt32> m_sampleRates;
    std::vector<UInt32> m_dataTypeCapabilities;
    std::string m_halID;
    std::vector<TarnPlugRead*> m_connectedPlugs;  // not owned
    TarnDeviceRead* m_parent;
    QDomElement* m_nodeApplication = nullptr;
    QDomElement* m_nodeController = nullptr;
    QString m_plugID;  // null when absent
};
