// The plugs of one direction and plug type of a device. A container builds its plugs from the stream
// description the device's transporter reports (streams of its direction, sequence types per stream, sequences
// per type, sub-sequences per sequence), owns them, keys them by plug id, finds them by id or by logical
// number, brings them in step with the transporter before each lookup by id, and disconnects and deletes them
// at the end.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MacTypes.h"

class CMetaTransporter;
class CTarnDevice;
class CTarnPlug;

namespace VelmorTarn {
class ITarnPlug;
}

class CTarnPlugContainer {
public:
    CTarnPlugContainer(CTarnDevice* device, bool isDst, UInt32 plugType);
    // Disconnects every plug from its peers and deletes it.
    virtual ~CTarnPlugContainer();
    CTarnPlugContainer(const CTarnPlugContainer&) = delete;
    CTarnPlugContainer& operator=(const CTarnPlugContainer&) = delete;

    // Disposes of any plugs held, then makes one plug per sub-sequence of the searched type (audio and MIDI),
    // one per output stream that carries audio (output clock), or the device's one input clock plug.
    virtual void CreatePlugs();
    // Disconnects each plug (with the defer flag) and deletes it.
    virtual void DisposePlugs(bool defer);
    // Deletes every plug without disconnecting it; the caller makes sure no peer still lists one.
    virtual void DisposePlugs();
    // Adds, re-points or removes audio and MIDI plugs as the transporter's stream description changed, and adds or
    // removes output clock plugs as output streams gained or lost their audio.
    virtual void UpdatePlugs();
    // UpdatePlugs, unless the plugs were made or brought up to date since the device's last change event (the
    // event that tells of a new stream description) began.
    void UpdatePlugsIfOutOfStep();
    // Makes a plug of the container's direction and type and files it under its id.
    virtual CTarnPlug* CreatePlug(UInt32 isochID, UInt32 seqID, UInt32 subSeqID, UInt32 logicalNumber,
                                  UInt32 dataType);

    // Brought up to date first; fails with 1011 for an unknown id.
    CTarnPlug* GetPlug(UInt32 plugId);
    // Brought up to date first; null for an unknown id.
    CTarnPlug* safeGetPlug(UInt32 plugId);
    // Appends the ids in ascending order (creation order); no update.
    void GetPlugIDList(std::vector<unsigned int>& ids);
    // Appends the plugs in id order; no update.
    void getPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs);
    // The first plug in id order with that logical number, or null; no update.
    CTarnPlug* GetPlugByLogicalId(UInt32 logicalNumber);
    // Deletes one plug that has no connection left; 1011 for an unknown id.
    void DisposePlug(UInt32 plugId);
    // How many plugs the container holds now; no update.
    UInt32 GetNumPlugs() const;
    // One line per plug with its object id; nothing parses it.
    std::string serialiseToXML();

protected:
    void InternalCreatePlugs();
    // The streams of the container's side that carry audio (1002 when the description cannot be read).
    std::vector<UInt32> audioStreams(CMetaTransporter* transporter) const;
    void updateOutputClockPlugs(CMetaTransporter* transporter);
    void InternalDisposePlugs(bool defer);
    void InternalDisposePlugs();
    // The device's change events so far; a container in step with an older count is not.
    UInt32 deviceEvents() const;
    // The plugs follow the stream description as the transporter gave it at that count of change events.
    void markInStep(UInt32 events);
    // Files a newly made plug under its id and returns it.
    CTarnPlug* filePlug(CTarnPlug* plug);
    // The "Enabler Error!" trace of the class, then 1011.
    [[noreturn]] static void failCreatePlug(const char* className);

    CTarnDevice* m_device;
    bool m_isDst;
    UInt32 m_plugType;
    std::map<UInt32, CTarnPlug*> m_plugs;

private:
    // The count of change events the plugs were last in step with; none while they are out of step.
    std::optional<UInt32> m_inStepAtEvent;

    // Disconnects the plug (it may dispose of itself through its container meanwhile), then deletes it if it
    // is still here.
    void disconnectAndDelete(UInt32 plugId, bool defer);
};
