// One device read from a configuration document: identity, names, kind, profile sample rate, plugs and
// metadata. Kind 0 is the computer's streaming driver (TarnPC), 1 a device driven by a transporter plug-in
// (TarnTransporter), 2 anything else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDomElement>
#include <QDomNodeList>
#include <QString>

#include "DOMHelper.h"
#include "MacTypes.h"
#include "TarnConfigurationRead.h"
#include "TarnReadBase.h"

class ElementIndex;
class TarnPlugRead;
struct PlugLinks;

class TarnDeviceRead : public DOMHelper, public TarnReadBase {
public:
    TarnDeviceRead();
    ~TarnDeviceRead() override;

    // transporters indexes the Transporter elements of hals by "halID"; without one hals is searched.
    void populate(const QDomElement& device, QDomElement& hals, TarnPlugMap& map,
                  const ElementIndex* transporters = nullptr);
    void populateFromTarnDeviceElement(const QDomElement& tarnDevice, TarnPlugMap& map);
    void populateFromTarnPCElement(const QDomElement& kindElement, TarnPlugMap& map);
    void populateFromTarnTransporterElement(const QDomElement& kindElement, TarnPlugMap& map);
    void populateFromHALsElement();
    void populatePlugs(const QDomNodeList& plugs, TarnPlugMap& map);
    // Appends the plugs.
    void getPlugs(std::vector<TarnPlugRead*>& plugs);
    // Whether an output clock plug is connected.
    bool clockmaster();
    // Whether an output plug of another type is connected.
    bool hasOutputConnections();

    // The index of the node application and node controller elements, made on first use.
    const PlugLinks& plugLinks();

    UInt64 m_guid = 0;
    UInt32 m_vendorID = 0;
    UInt32 m_modelID = 0;
    UInt32 m_kind = 2;
    std::string m_vendor;
    std::string m_model;
    std::string m_nickname;
    // Whether the device element has a "nickName" at all: a file without one says nothing of the device's name.
    bool m_nicknameGiven = false;
    UInt32 m_profileSampleRate = 0;
    std::vector<TarnPlugRead*> m_plugs;  // owned
    QString m_associatedTransporterID;   // null when the attribute is absent
    QDomElement* m_halsElement = nullptr;  // set only while populate runs
    QDomElement m_nodeApplication;
    QDomElement m_nodeController;

private:
    void populateFromKindElement(const QDomElement& kindElement, const QString& transporterAttribute,
                                 TarnPlugMap& map);

    const ElementIndex* m_transporters = nullptr;
    std::unique_ptr<PlugLinks> m_plugLinks;
};
