// Applies a configuration read from a document to the live network. The device phase gives every device the bus's
// speed, pairs each device of the file with a live device (the computer's entry with the streaming driver, every
// other by GUID), hands it the file's names, metadata, sample rate and selected channels, stands placeholders in
// for devices that are missing and optionally lets a spare device of the same model take a missing device's
// place. The connection phase then remakes the file's connections (audio, then MIDI, then word clock), keeps a
// word-clock master (see keepAClockMaster), restarts the devices and sets each restored device's word-clock master
// state from the connections just made. The file's nicknames are given apart, once the caller's apply has
// succeeded (restoreDeviceNicknames). Which live device stands for which device of the file is worked out once,
// before anything changes (pairDevices): the restore follows that pairing, and so do missingDevices,
// devicesLeftAsTheyAre and devicesJoinedToTheComputer, which answer without changing anything. A paired
// device that refuses a sample rate it does not list among its own cannot run at it: it is given its own rate
// back and left as it is, untouched by the connections, and the file's device stands as a placeholder.
//
// The service object makes one Restorer per configuration it applies, sets the two flags, calls restore once
// (and restoreDeviceNicknames once the apply has succeeded) and throws the Restorer away. Failures leave restore as ETarnCode numbers: 1019 when devices are missing and
// placeholders may not stay, 1018 instead when placeholders may not stay and no device of the file is missing but
// one (its own or its spare) is on the bus and cannot run at the file's rate (the first such device stored on the
// bus manager with setIDeviceObject), 1011 when the bus manager does not keep the file's bus name, 1020 when a device
// does not take the clock state it was given and 1022 when a clock master does not run at its sample rate (for
// both, the device is stored on the bus manager with setIDeviceObject first), 1005 when a device finds no bandwidth
// for its streams (the device stored likewise, the computer's own when its streams find none), and whatever a
// device, plug or transporter operation raises (1002 for a device that could not be reached: the first device of
// the studio, the computer aside, that a step of this restore on it could not reach is stored likewise). A restore that names no device leaves none named from an earlier
// one.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DeviceOrderMaker.h"
#include "ItCMS.h"
#include "MacTypes.h"

class LivePlugIndex;
class TarnBusManagerRead;
class TarnConfigurationRead;
class TarnDeviceRead;
class TarnPlaceholderDevice;
class TarnPlugRead;
class TarnReadBase;

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ITarnObject;
class ITarnOpaqueMetadataContainer;
class ITarnPlug;
}  // namespace VelmorTarn

class Restorer {
public:
    // The matching rules, each applied to the candidates of a vector in order; the first accepted one wins.

    // A read device and a live device are the same: the computer's entry of the file and the streaming driver,
    // or else equal GUIDs.
    struct DevicesMatch {
        TarnDeviceRead* m_read;
        bool operator()(VelmorTarn::ITarnDevice* live) const;
    };
    // The same rule seen from the live device.
    struct ReadDeviceMatch {
        VelmorTarn::ITarnDevice* m_live;
        bool operator()(TarnDeviceRead* read) const;
    };
    // A live plug stands for a read plug: on the same device, a clock plug of the same direction; any plug of
    // the computer of the same direction and type for a plug of the file's computer; otherwise the same HAL id
    // (UUID text, in either case).
    struct PlugsMatch {
        TarnPlugRead* m_read;
        bool operator()(VelmorTarn::ITarnPlug* live) const;
    };
    // A live device may stand in for a device of the file that is missing: the same vendor and model, and for the
    // models that share a model id the same model name (a placeholder takes all three from the file's device).
    struct CanSubstituteReadDevice {
        TarnDeviceRead* m_read;
        bool operator()(VelmorTarn::ITarnDevice* live) const;
    };
    // A live plug of the substitute takes over a placeholder plug: clock plugs by direction, device plugs by HAL
    // id (in either case), computer plugs by direction and type.
    struct CanSubstitutePlug {
        VelmorTarn::ITarnPlug* m_placeholderPlug;
        bool operator()(VelmorTarn::ITarnPlug* live) const;
    };

    Restorer();
    // Frees its own containers only; devices, placeholders and read objects belong to others by then.
    ~Restorer();
    Restorer(const Restorer&) = delete;
    Restorer& operator=(const Restorer&) = delete;

    // The first bus of the file onto the first bus manager; nothing happens without both. Null does nothing.
    void restore(TarnConfigurationRead* configuration, std::vector<VelmorTarn::ITarnBusManager*>& busManagers);
    // Whether the last restore gave none of the file's devices a place: the file names devices besides the
    // computer, and each is missing or cannot run at the file's rate and stands as a placeholder (only a restore
    // that keeps placeholders gets that far). Such a restore makes no connection: no device streams, so there is
    // no clock to keep and no input to align, and the bus keeps the rate its devices run at.
    bool placedNoneOfItsDevices() const;
    // Works out now, on the network as it stands, the pairing a restore of the same configuration onto the same bus
    // managers then follows: for a caller that changes the network before restore. Disconnecting changes what a
    // device says it runs at (a WV9 that no longer follows a clock becomes its own master, which runs at one rate
    // only), and the pairing must stay the one asked of the network before the load.
    void pairAhead(TarnConfigurationRead* configuration, std::vector<VelmorTarn::ITarnBusManager*>& busManagers);

    // The devices of the bus that a restore onto the bus manager would find missing, in the file's order: the
    // restore's own pairing (pairDevices), without changing the network or the file.
    static std::vector<TarnDeviceRead*> missingDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager,
                                                       bool substitute);
    // The other side of the same pairing: the live devices of the bus manager that such a restore would leave as
    // they are, paired with no device of the file and standing in for none, in the bus manager's order (all of them
    // without a bus of the file). The streaming driver is among them only when the file has no entry for the
    // computer.
    static std::vector<VelmorTarn::ITarnDevice*> devicesLeftAsTheyAre(TarnBusManagerRead* bus,
                                                                      VelmorTarn::ITarnBusManager* busManager,
                                                                      bool substitute);
    // Of the same pairing, the live devices paired with a device of the file that the file connects to the
    // computer (a plug of it to a plug of the file's computer), in the file's order.
    static std::vector<VelmorTarn::ITarnDevice*> devicesJoinedToTheComputer(TarnBusManagerRead* bus,
                                                                            VelmorTarn::ITarnBusManager* busManager,
                                                                            bool substitute);

    // Of the same pairing, the live devices paired with a device of the file that tell the rates they can be set to
    // and lack the file's rate for it (a rate of 0, none, every device runs at), each with that rate, in the file's
    // order: a restore leaves them as they are, and one that keeps no placeholders fails for them (1018).
    static std::vector<std::pair<VelmorTarn::ITarnDevice*, UInt32>> devicesOffTheRate(
        TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager, bool substitute);

    // --- Device phase ---

    void restoreBusMgr(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager);
    // Pairs the file's devices with the bus manager's (pairDevices), restores each device of its GUID and makes a
    // placeholder for every other.
    void findMatchingDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager);
    // False when the device cannot run at the file's rate and was left as it is.
    bool restoreDevice(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live, VelmorTarn::ITarnBusManager* busManager);
    // restoreDevice, a failure naming the device (nameFailedDevice).
    bool restoreDeviceNamingIt(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live,
                               VelmorTarn::ITarnBusManager* busManager);
    // Sets the device's selected-channel HAL properties from its metadata (empty without the service's item). A
    // device that does not then show a selection (over the channels it has) keeps its own.
    void restoreDeviceSelChannels(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live);
    void restorePlug(TarnPlugRead* read, VelmorTarn::ITarnPlug* live);
    // Not part of restore: its caller names the devices once the whole apply has succeeded, so that an apply that
    // fails (in the restore or in a check after it) renames nobody. A configuration names its devices, so each
    // device of the file restored under its own GUID takes the file's nickname for it, as its plugs take the
    // file's plug names. A template (restored with substitute) names none: its places go to devices of its
    // models, which keep their own names. A file without a nickname for a device, the computer's entry and a
    // device that already has the name are left alone; a device that does not take the name keeps its own
    // (traced), and the naming goes on. A device keeps at most so many bytes of a name, its family's (the
    // nickname registers' table); its transporter cuts a longer one after its last whole character. A device with
    // no name register of the user's (a test node) keeps its own name whatever it answers. The devices that do not
    // keep the name they were given are answered, in the file's order, with the file's name and the one they keep,
    // as they read it back.
    std::vector<VelmorTarn::ShortenedNickname> restoreDeviceNicknames();
    // The restorer owns the new placeholder until it is handed to the bus manager, substituted or freed.
    TarnPlaceholderDevice* createPlaceholderDevice(TarnDeviceRead* read);
    // Lets the spare the pairing chose stand in for each placeholder, from the last placeholder to the first.
    void findSubstituteDevices(VelmorTarn::ITarnBusManager* busManager);
    // False when the substitute cannot run at the placeholder's rate and was left as it is.
    bool substituteDevice(VelmorTarn::ITarnDevice* placeholder, VelmorTarn::ITarnDevice* substitute,
                          VelmorTarn::ITarnBusManager* busManager);
    void substitutePlug(VelmorTarn::ITarnPlug* placeholderPlug, VelmorTarn::ITarnPlug* substitutePlug);
    void setBusManagerSampleRate(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager);

    // --- Metadata hand-over ---

    // The read object's container moves to the live object; the read object keeps none.
    void restoreMetadata(TarnReadBase* read, VelmorTarn::ITarnObject* live);
    void substituteMetadata(VelmorTarn::ITarnObject* from, VelmorTarn::ITarnObject* to);
    // A null container leaves the object's own.
    void setMetadata(VelmorTarn::ITarnOpaqueMetadataContainer* container, VelmorTarn::ITarnObject* object);

    // --- Lookups ---

    TarnDeviceRead* findMatchingReadDevice(VelmorTarn::ITarnDevice* live, std::vector<TarnDeviceRead*>& reads);
    VelmorTarn::ITarnDevice* getStreamingDriver(VelmorTarn::ITarnBusManager* busManager);

    // --- Connection phase ---

    void restoreConnections(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager);
    // Move the word-clock plugs (last to first), respectively the MIDI plugs (in order), to the end of target.
    void extractClockPlugs(std::vector<TarnPlugRead*>& source, std::vector<TarnPlugRead*>& target);
    void extractMIDIPlugs(std::vector<TarnPlugRead*>& source, std::vector<TarnPlugRead*>& target);
    void findMatchingPlugAndRestoreConnections(std::vector<TarnPlugRead*>& reads, LivePlugIndex& livePlugs,
                                               std::vector<VelmorTarn::ITarnDevice*>& liveDevices);
    void restorePlugConnections(TarnPlugRead* read, VelmorTarn::ITarnPlug* live, LivePlugIndex& livePlugs,
                                std::vector<VelmorTarn::ITarnDevice*>& liveDevices);
    VelmorTarn::ITarnPlug* findStreamingDriverPlug(VelmorTarn::ITarnDevice* computer, const std::string& endpointId);
    // The computer's input that is to hear a device's output, in the stream the device set aside for the output's
    // stream (the read plug's isoch id): the one the file's endpoint id finds there hearing a device, else null (a
    // new one is made). Every device is disconnected before a restore, and an input of the computer goes with its
    // last connection: one that hears nothing was made for a connection that never came about (the bus refused
    // it), in the stream set aside for its device then, at the place it asked for there. The device phase hands
    // the computer's existing plugs the file's endpoint ids by direction and type alone, so the endpoint id may
    // find such an input for another device's output, or in another stream, and it may sit where this output's
    // input is to be made. Such an input goes, with its place, and the restore makes the input the file asks for;
    // an input that hears a device stays that device's, and one that is in nobody's way stays as it is. An input
    // that goes leaves the live plugs too.
    VelmorTarn::ITarnPlug* findInputInItsStream(VelmorTarn::ITarnDevice* computer, const TarnPlugRead& input,
                                                LivePlugIndex& livePlugs);
    // Makes the file's plug on the computer's device at the place in its stream the file gives (a MIDI output is
    // asked for by its number among the stream's MIDI sequences, which the computer lays after the audio ones).
    // Null when the computer's device cannot make a plug of that direction and type.
    VelmorTarn::ITarnPlug* createStreamingDriverPlug(VelmorTarn::ITarnDevice* computer, TarnPlugRead* read,
                                                     UInt32 channel, const std::string& endpointId,
                                                     const std::string& name);
    // A master of the file that is not restored (missing, or left out at its rate) hands its place to the first
    // device of the file it clocks that is, whose clock then goes to the other devices it clocks, the computer
    // among them where the file's master clocked it. Where the bus
    // would still have no master (no clock output connected, as when the master clocks no device here), the first
    // master's clock goes to the computer's clock input.
    void keepAClockMaster(std::vector<TarnDeviceRead*>& reads, std::vector<VelmorTarn::ITarnDevice*>& liveDevices);
    void setBusManagerClockMaster(VelmorTarn::ITarnBusManager* busManager, std::vector<TarnDeviceRead*>& reads);
    // One restored device's clock role set from the connections, its streams restarted, and the role and, for a
    // master, the rate it runs at checked.
    void setClockRole(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device,
                      std::vector<TarnDeviceRead*>& reads);
    // Starts one direction of a device's streams. A device that finds no bandwidth left on the bus for them is
    // named on the bus manager, as the clock checks name theirs, before the failure goes on.
    void startDevice(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device, bool isDst);
    // A step of the restore on a device failed with `code`: a device that could not be reached (1002) is named on
    // the bus manager, unless a step of this restore named one already (the device a failure names is the first
    // that failed); the computer's own stream device is not. Any other failure names what it names itself.
    static void nameFailedDevice(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device,
                                 ETarnCode code);
    // True unless a connection feeds the device's first input word-clock plug.
    bool deviceIsClockMaster(VelmorTarn::ITarnDevice* device);

    // The GUID of the device whose own step failed the last restore (its rate, channels or plugs, a start or stop of
    // its streams, its clock role or rate), whatever the failure's code; 0 where the failure came from no one
    // device's step. Unlike the bus manager's offending device, which names a device only for the failures whose
    // message names it, this names the device whatever it answered: a put-back leaves that device out, not the
    // whole network.
    UInt64 deviceOfFailedStep() const { return m_deviceOfFailedStep; }

private:
    // How a restore pairs the file's devices with the live ones, worked out without changing either: each device
    // of the file, in file order, takes the first live device of its GUID (DevicesMatch); then, with substitute,
    // each device of the file left without one, from the last to the first, takes the first spare that may stand
    // in for it (CanSubstituteReadDevice) and says it runs at its rate (saysItRunsAt), so that later devices of the
    // file get the first pick; then those still without one, likewise, the first spare that may stand in for it.
    // In each of the two rounds a device of the file that a template names by its names alone, without a GUID,
    // takes first a spare that answers to its model name and nickname, then one of its model name, before any
    // device of the file takes any spare: such a template gives each place to the device it was saved from.
    struct Pairing {
        std::vector<TarnDeviceRead*> reads;                   // the file's devices, in the file's order
        std::vector<VelmorTarn::ITarnDevice*> byGuid;         // per device of the file: its live device, or null
        std::vector<VelmorTarn::ITarnDevice*> spare;          // per device of the file: its stand-in, or null
        std::vector<VelmorTarn::ITarnDevice*> leftAsTheyAre;  // paired with none, in the bus manager's order

        // The file's devices that neither a live device of their GUID nor a spare stands for, in the file's order.
        std::vector<TarnDeviceRead*> missing() const;
        // The stand-in the pairing chose for a device of the file, or null.
        VelmorTarn::ITarnDevice* spareFor(const TarnDeviceRead* read) const;
    };
    static Pairing pairDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager, bool substitute);
    // Sets the file's rate (0: none) on a device about to be restored. A device that refuses a rate it does not
    // list among its own cannot run at it: it gets its own rate back where it can, and the answer is false. Any
    // other failure leaves as the restore's.
    static bool takesRate(VelmorTarn::ITarnDevice* device, UInt32 rate);
    // Whether the device was left as it is: it cannot run at the file's rate, or the caller set it aside.
    bool isLeftOut(VelmorTarn::ITarnDevice* device) const;
    // Whether the caller set the device aside (m_setAside): nothing at all is asked of it.
    bool isSetAside(VelmorTarn::ITarnDevice* device) const;
    // The file's entry for the computer's own streaming driver.
    static bool isComputerKind(const TarnDeviceRead* read);
    // The file's first bus, the one a restore applies; null when it has none.
    static TarnBusManagerRead* firstBusOf(TarnConfigurationRead* configuration);
    // The first live plug of the index that PlugsMatch accepts for the read plug, or null.
    static VelmorTarn::ITarnPlug* findMatchingPlug(TarnPlugRead* read, const LivePlugIndex& livePlugs);
    // Whether the file's connections need the device's output: one of its output plugs, clock included, is
    // connected.
    static bool needsOutput(TarnDeviceRead* read);
    // The live device that stands for a device of the file: paired with it and not left out; null otherwise.
    VelmorTarn::ITarnDevice* restoredDeviceFor(TarnDeviceRead* read,
                                               const std::vector<VelmorTarn::ITarnDevice*>& liveDevices) const;
    // The device that takes a missing master's place (see keepAClockMaster), or null.
    VelmorTarn::ITarnDevice* standInForClockMaster(TarnDeviceRead* master, std::vector<TarnDeviceRead*>& reads,
                                                   const std::vector<VelmorTarn::ITarnDevice*>& liveDevices);
    // Whether the device's output runs: the file's connections need it, or its clock goes out.
    bool sends(VelmorTarn::ITarnDevice* device, std::vector<TarnDeviceRead*>& reads);
    // The device's nickname for a trace line; empty when it cannot be read, so that a trace fails nothing.
    static std::string nameForTrace(VelmorTarn::ITarnDevice* device);
    // Runs one step of one device's; a failure that leaves it names the device (deviceOfFailedStep), and goes on.
    void stepOf(VelmorTarn::ITarnDevice* device, const std::function<void()>& step);
    // Deletes the placeholders still held. The device-order maker may still name them: it is either emptied or
    // no longer used afterwards.
    void freePlaceholders();

    TarnConfigurationRead* m_configuration = nullptr;
    Pairing m_pairing;
    // The pairing pairAhead worked out, and the bus and bus manager it pairs; a restore of another follows none.
    Pairing m_pairedAhead;
    TarnBusManagerRead* m_pairedAheadBus = nullptr;
    VelmorTarn::ITarnBusManager* m_pairedAheadBusManager = nullptr;
    // Paired devices that cannot run at the file's rate, left as they are.
    std::vector<VelmorTarn::ITarnDevice*> m_leftOut;
    std::vector<TarnPlaceholderDevice*> m_placeholderDevices;
    UInt64 m_deviceOfFailedStep = 0;

public:
    // Set by the service object before restore: a spare live device of a missing device's model may take its
    // place; placeholders of missing devices may stay on the bus manager instead of failing the restore.
    bool m_substitute = false;
    bool m_keepPlaceholders = false;
    // Set by the service object before a put-back's restore: the live devices, by GUID, that an earlier attempt
    // found silent or failing. Each is left as it is, untouched (not stopped, started or connected), and the file's
    // device stands as a placeholder, as for a device that is missing.
    std::set<UInt64> m_setAside;

private:
    std::map<VelmorTarn::ITarnDevice*, TarnDeviceRead*> m_placeholderReadDevices;
    // Per bus manager: the matched devices in file order, then the substitutes in the order found.
    std::map<VelmorTarn::ITarnBusManager*, std::vector<VelmorTarn::ITarnDevice*>> m_restoredDevices;
    DeviceOrderMaker m_deviceOrderMaker;
};
