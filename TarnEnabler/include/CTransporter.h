// The base class of every transporter plug-in. It finds and loads the plug-in that drives a node (Create), reads
// the node's register address map, claims the node for this computer through its enabler-address register,
// delivers the node's interrupts and input-port data through pseudo address spaces on the computer, answers
// the node's names and identities from its configuration ROM, and counts opens and closes.
//
// Device register map: at node address 0xFFFF_E000_0000 every node a transporter drives answers eight
// big-endian quadlets, the offset and size of its boot-parameter, core, Tarn and application spaces. A space's
// address is 0xFFFF_E000_0000 + its offset with the node id bits left 0. In the Tarn space: the enabler address
// (64 bits, +0), bandwidth request n (+12 + 4n), channel request n (+14 + 4n), the input-port address (64 bits,
// +0x20), serial data out (+0x28) and identify (+0x100); the core-space version lies at core space +0x00C0FFC0.
//
// The two address registers hold 0xFFFF_0000_0000_0000 when free (upper 16 bits 0xFFFF), else the bus address
// of a 4-byte pseudo address space on the claiming computer: its node id (bus id << 6 | physical id) in the
// upper 16 bits, the space's offset below.
#pragma once

#include <forward_list>
#include <map>
#include <string>

#include "C1394Device.h"
#include "CAutoOpener.h"
#include "CMetaTransporter.h"
#include "IEEE1394Objects.h"
#include "IUnknownRef.h"
#include "MacTypes.h"
#include "TarnSentinels.h"
#include "UConfigROM.h"

class C1394Bus;
class CPlugInManager;
struct IEEE1394AddressSpace;

namespace VelmorTarn {
class Subject;
}

// Name-string ids of a transporter (GetNameString, EnumerateNameStrings).
enum : unsigned int {
    kNameModuleVendor = 1,
    kNameModuleModel = 2,
    kNameNodeVendor = 3,
    kNameNodeModel = 4,
    kNameNickName = 5,
    kNameSpecifierId = 0x1001,
    kNamePackageVendor = 0x1002,
    kNamePackageModel = 0x1003,
    kNameHALVendor = 0x1004,
    kNameHALModel = 0x1005,
};

// The identities of GetModelID.
enum : UInt32 {
    kModelIDChosen = 1,      // vendor and model as SetupModuleInfo chose them
    kModelIDRoot = 2,        // the root directory's vendor and model ids
    kModelIDUnitSpec = 3,    // the unit's specifier id and software version
    kModelIDUnit = 4,        // the unit's vendor and model ids
    kModelIDTransporter = 5,  // the unit's keys 0x38 and 0x39
};

class CTransporter : public CMetaTransporter {
public:
    using InterruptCallback = void (*)(UInt32 value, void* refcon);
    using InputPortCallback = void (*)(UInt32 length, const UInt8* data, void* refcon);

    // An address register that no computer has claimed.
    static constexpr UInt64 kFreeAddress = 0xFFFF000000000000ull;
    static constexpr UInt64 kAddressMapBase = 0xFFFFE0000000ull;

    // Reads the node's ROM, loads the plug-in its Tarn unit names ("HAL-<key 0x38>-<key 0x39>.bundle" from the
    // manager's folder) and has its factory make the transporter, handing it the application properties of
    // the service object. 0 with *out set; the ROM scan's status or -21 (no Tarn unit); 1 when no plug-in,
    // factory or transporter resulted. A status the plug-in's constructor throws (as ETarnCode) passes through;
    // an open failure of the node is thrown as its status.
    static OSStatus Create(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, CPlugInManager* pluginManager,
                           CTransporter** out, VelmorTarn::Subject* subject);
    // Destroys a transporter (null is allowed); 0.
    static OSStatus Dispose(CTransporter* transporter);

    // For the plug-ins' constructors: opens the node for the object's life, reads its ROM and its address map.
    // Throws 1002 (ETarnCode) when the address map cannot be read; 1009 when the node cannot be opened.
    CTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject);
    ~CTransporter() override;

    // --- Operations of the interface that the base answers ---

    // -17 unless IsUnderControl(); which is one of kModelID*; -192 when the unit lacks the identity asked; -4
    // for any other value.
    OSStatus GetModelID(UInt32 which, TransporterModelID* id) override;
    OSStatus EnumerateNameStrings(std::map<unsigned int, std::string>& names) override;
    // The name of one of the kName* ids; -4 for any other id.
    OSStatus GetNameString(unsigned int id, std::string& value) override;
    // Throws 1002 when the path speed cannot be read.
    UInt32 GetMaxBusSpeedToDevice() override;
    OSStatus GetGUID(UInt64* guid) const override;
    bool IsOpen() const override;
    OSStatus Open() override;
    OSStatus Close() override;
    OSStatus GetNodeID(UInt16* nodeID, UInt32* generation) const override;
    OSStatus GetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                             UInt32 size, void* data) override;
    OSStatus SetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                             UInt32 size, const void* data) override;

    // --- Device-register services (the order of these operations is part of the plug-in contract) ---

    virtual UInt32 GetOpenCount() const;
    // Claims the node: 0, -17 when another party holds it, -4163 when the computer's and the node's bus
    // generations differ, or the FireWire status.
    virtual OSStatus SetEnablerAddress();
    // Gives the claim back; the status of the register swap, or 0 when none was needed.
    virtual OSStatus ClearEnablerAddress();
    // Claimed, in the current bus generation.
    virtual bool IsUnderControl() const;
    virtual OSStatus InterruptSetNotify(InterruptCallback callback, void* refcon);
    virtual OSStatus InterruptClearNotify(InterruptCallback callback, void* refcon);
    // Port 0 only (-50 otherwise).
    virtual OSStatus InputPortSetNotify(UInt32 port, InputPortCallback callback, void* refcon);
    virtual OSStatus InputPortClearNotify(UInt32 port, InputPortCallback callback, void* refcon);
    virtual OSStatus OutputPortSend(UInt32 port, UInt32* length, const UInt8* data);
    virtual OSStatus GetTransporterMode(UInt32* mode);
    virtual OSStatus SetTransporterMode(UInt32 mode);
    virtual OSStatus Identify(UInt16 value);
    virtual UInt64 GetAddressCoreSpaceVersion() const;
    virtual UInt64 GetAddressTARNEnablerAddress() const;
    virtual UInt64 GetAddressTARNBandwidthRequest(UInt32 n) const;
    virtual UInt64 GetAddressTARNChannelRequest(UInt32 n) const;
    virtual UInt64 GetAddressTARNSerialPortDataAddress() const;
    virtual UInt64 GetAddressTARNSerialPortDataOut() const;
    virtual UInt64 GetAddressTARNIdentify() const;
    // Calls every interrupt callback, newest first.
    virtual void InterruptBody(UInt32 value);
    // Calls every input-port callback, newest first.
    virtual void InputPortBody(UInt32 length, const UInt8* data);

    // --- Services for plug-ins ---

    UInt64 GetAddressBootParamSpace() const;
    UInt64 GetAddressCoreSpace() const;
    UInt64 GetAddressTARNSpace() const;
    UInt64 GetAddressAppSpace() const;
    UInt32 GetSizeBootParamSpace() const;
    UInt32 GetSizeCoreSpace() const;
    UInt32 GetSizeTARNSpace() const;
    UInt32 GetSizeAppSpace() const;
    // Counts the plug-in's parameter changes; wraps to 0 instead of reaching 0xFFFFFFFF.
    void UpdateParameterGeneration();
    UInt32 GetParameterGeneration() const { return m_parameterGeneration; }
    void SetupModuleInfo();
    OSStatus SetInputPortAddress();
    OSStatus ClearInputPortAddress();

    // --- Bandwidth of the node's output streams (CTransporterBandwidth.cpp) ---
    //
    // A bus reset gives back every allocation at the isochronous resource manager, while a node's running output
    // goes on transmitting; IEEE 1394 gives each holder a second to take again what its streams use. The base keeps
    // what each output stream (by the plug-in's own stream number) holds and the bus generation it holds it in, so
    // that a stop gives back only what is held now, and the enabler has it taken again after a reset.

    // Takes `units` more for the stream in `generation`; what the stream held in another generation the reset gave
    // back already. The bus's status; nothing is recorded on a failure.
    OSStatus TakeOutputBandwidth(UInt32 stream, UInt32 units, UInt32 generation);
    // A running stream that this transporter did not start (another program did and left it running), whose device
    // records `recorded` units: they are taken to be held now while no bus reset has come since this computer
    // first looked at the bus (C1394Bus::NoResetSinceMade), a reset having given them back otherwise. Nothing when
    // the stream's own units are recorded.
    void AdoptOutputBandwidth(UInt32 stream, UInt32 recorded);
    // Gives back what the stream holds in the current generation, and forgets what it held in any. The bus's status.
    OSStatus GiveOutputBandwidthBack(UInt32 stream);
    // The units the stream holds in the current generation.
    UInt32 OutputBandwidthHeld(UInt32 stream) const;
    // What the streams hold, handed to whoever keeps it taken from now on (the bus manager, for a device that may go
    // on transmitting after its transporter goes): the generation the output last took bandwidth in, and each
    // stream's units taken in it (what a stream took in an earlier one a reset gave back). Everything is forgotten
    // here, so that no stop and no destruction gives any of it back.
    std::map<UInt32, UInt32> GiveUpOutputBandwidth(UInt32* generation);
    // The stream holds `units` taken in `generation` by someone else on its behalf (what GiveUpOutputBandwidth
    // handed over, for the same node's new transporter), in place of whatever it recorded.
    void HoldOutputBandwidth(UInt32 stream, UInt32 units, UInt32 generation);
    // After a bus reset: takes again in the current generation, in one allocation, what the streams held in
    // earlier ones. When the resource manager has too little left (another client took it meanwhile) the output
    // stops (Stop(false)) rather than transmit on bandwidth nobody holds: kIOReturnNoBandwidth, or the bus's
    // status on any other failure. A bus reset during the allocation stops nothing: the bus's status, for the
    // caller to take the bandwidth again in the new generation.
    OSStatus TakeOutputBandwidthAgain();

    // Write handlers of the two pseudo address spaces; the refcon is the transporter.
    static void Interrupt(IEEE1394AddressSpace* space, UInt16 busID, UInt16 node, UInt64 address, UInt32 length,
                          const UInt8* data, void* refcon);
    static void InputPort(IEEE1394AddressSpace* space, UInt16 busID, UInt16 node, UInt64 address, UInt32 length,
                          const UInt8* data, void* refcon);

protected:
    // Address-map quadlets.
    enum : UInt32 {
        kBootParamOffset,
        kBootParamSize,
        kCoreOffset,
        kCoreSize,
        kTarnOffset,
        kTarnSize,
        kAppOffset,
        kAppSize,
        kAddressMapQuadlets
    };

    C1394Device m_device;
    UInt32 m_openCount = 0;
    SConfigROM m_configROM{};
    SConfigROMUnitInfo m_unitInfo{};  // the one unit m_configROM holds room for
    UInt32 m_vendorID = kAbsentConfigROMValue;
    std::string m_vendorName;
    UInt32 m_modelID = kAbsentConfigROMValue;
    std::string m_modelName;
    C1394Bus* m_bus;
    CAutoOpener<C1394Device> m_deviceOpener;
    bool m_underControl = false;
    bool m_owned = false;
    IEEE1394AddressSpace* m_interruptSpace = nullptr;
    UInt64 m_interruptAddress = kFreeAddress;
    UInt32 m_controlGeneration = VelmorTarn::kNoGeneration;
    IEEE1394AddressSpace* m_inputPortSpace = nullptr;
    UInt64 m_inputPortAddress = kFreeAddress;
    UInt32 m_inputPortGeneration = VelmorTarn::kNoGeneration;
    UInt32 m_addressMap[kAddressMapQuadlets] = {};
    std::forward_list<std::pair<InterruptCallback, void*>> m_interruptNotifications;
    struct InputPortNotification {
        UInt32 port;
        InputPortCallback callback;
        void* refcon;
    };
    std::forward_list<InputPortNotification> m_inputPortNotifications;
    UInt32 m_parameterGeneration = 0;
    IUnknownRef m_factory;

private:
    struct LocalAndDeviceIDs;
    // Units an output stream holds at the resource manager, and the bus generation they were taken in.
    struct HeldBandwidth {
        UInt32 units = 0;
        UInt32 generation = VelmorTarn::kNoGeneration;
    };
    std::map<UInt32, HeldBandwidth> m_outputBandwidth;

    bool HasTarnUnit() const { return m_configROM.unitCount > 0; }
    UInt64 SpaceAddress(UInt32 offsetQuadlet) const;
    // Reads the address map, retrying busy answers; throws 1002 when it cannot.
    void ReadAddressMap();
    // The computer's and the node's node ids in the computer's generation; -4163 when the node's differs.
    OSStatus ReadNodeIDs(LocalAndDeviceIDs* ids) const;
    // The free-to-free swap that reads a claim register, then the claim of a free one with our space's address.
    OSStatus ReadClaimRegister(const LocalAndDeviceIDs& ids, UInt64 offset, UInt64* value) const;
    OSStatus SwapClaimRegister(const LocalAndDeviceIDs& ids, UInt64 offset, UInt64 expected, UInt64 replacement,
                               UInt64* found) const;
    OSStatus ReleaseClaimRegister(UInt64 offset, UInt64 expected) const;
    void DisposeInterruptSpace();
    void DisposeInputPortSpace();
    OSStatus ClaimEnablerAddress(const LocalAndDeviceIDs& ids);
    // Notes that the device may still hold a claim of this computer's, made in that bus generation: a claim or a
    // release of it failed while the device did not answer, or the object holding it went. Until the bus resets
    // (which ends every claim), a claim found there is this computer's to take again, by any transporter of the
    // device (ClaimsLeftOnDevices.cpp).
    void NoteClaimLeft(UInt64 address, UInt32 generation) const;
};

// Scans the node's ROM into the record and keeps the first unit whose (specifier id, software version) is
// (0x00A02D, 0x000300) or (0x4C7E15, 0xFFFFFF): the unit count becomes 1 and the unit is copied when the
// record has room for it. -21 (unit count 0) when there is none; a failing scan's status unchanged.
OSStatus GetTARNConfigROM(C1394Device* device, SConfigROM* record);
