// The connection-management service object: one per process. It owns the transporter plug-in manager, the
// application properties and the paths of the last-configuration pair, and hands out the stream ids of the
// computer's streaming driver.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <QString>
#include <QUuid>

#include "ApplicationProperties.h"
#include "CPlugInManager.h"
#include "IEEE1394Objects.h"
#include "ItCMS.h"
#include "MacTypes.h"

class Reader;

namespace VelmorTarn {
class ITarnPlug;
}

class tCMS : public VelmorTarn::ItCMS {
public:
    // Reads the application properties (a file that cannot be read leaves the table empty) and, unless
    // "EnableConsoleDebugOutput" is exactly "1", sends standard output and standard error to /dev/null for the
    // rest of the process.
    tCMS();
    ~tCMS() override;
    tCMS(const tCMS&) = delete;
    tCMS& operator=(const tCMS&) = delete;

    void getBusManagers(std::vector<VelmorTarn::ITarnBusManager*>& busManagers) override;
    void enumerateAndCreateBusManagers(CPlugInManager* plugInManager,
                                       std::vector<VelmorTarn::ITarnBusManager*>& busManagers) override;
    void getConfiguration(std::string& configuration) override;
    void setConfiguration(const std::string& configuration, bool substitute, bool keepPlaceholders,
                          bool unused) override;
    void saveLastConfiguration() override;
    void loadLastConfiguration() override;
    void discardLastConfiguration() override;
    VelmorTarn::IApplicationProperties* getApplicationProperties() override;
    void disconnectAll() override;
    OSStatus adjustInputPhase() override;
    VelmorTarn::ITarnDevice* getOffendingDevice() override;
    std::vector<VelmorTarn::ShortenedNickname> getShortenedNicknames() override;

    // The single object, made on first use, without counting a reference.
    static tCMS* gettCMS();
    // The single object, made on first use; counts one reference once the object exists.
    static tCMS* gettCMSAndIncrementRefCount();
    // Gives one reference back; the last one deletes the object. A count of 0 does nothing.
    static void releaseRefCount();

    // One round of a put-back: the devices it sets aside (by GUID: an earlier round found them silent or failing),
    // and, once the round has failed, the device whose own step failed it, whatever its code (0: no one device's
    // step; Restorer::deviceOfFailedStep).
    struct PutBackRound {
        std::set<UInt64> setAside;
        UInt64 deviceAtFault = 0;
    };
    // Puts back a network kept before a load disconnected it (putNetworkBack): a setConfiguration that keeps
    // placeholders, except that the devices the round sets aside are left as they are, untouched, placeholders
    // standing for them, and that a device that cannot be stopped or disconnected first, or after a failure, is left
    // as it is rather than costing the others their disconnection. Fails as setConfiguration does, the round then
    // naming the device at fault.
    void putConfigurationBack(const std::string& configuration, PutBackRound& round);

    // Takes a bus manager out of the list; a bus manager of this service calls it as it is deleted, so that a
    // client that deletes its bus managers and enumerates again (a second bus container) leaves no pointer for
    // disconnectAll, getConfiguration or setConfiguration to walk.
    void forgetBusManager(VelmorTarn::ITarnBusManager* busManager);

    // Whether the last configuration applied (a load, or a put-back) failed because a bus reset overtook it
    // (busResetInterruptedTheLoad).
    bool interruptedByBusReset() const { return m_interruptedByBusReset; }

    // The next stream id: 0, 1, 2, ... for the life of this object, never reused.
    UInt32 getStreamingDriverIsochID();
    // Remote access has no server in this system: nothing is started and no listener is opened.
    void createHTTPServer();

    // The steps of disconnectAll: stop every device (outputs, then inputs), then remove every connection of
    // every plug, telling the devices that were connected. A step that fails costs the others nothing: the first
    // failure is thrown once every step has run.
    void disconnectDevices(std::vector<VelmorTarn::ITarnDevice*>& devices);
    void disconnectPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs);
    // Removes the plug's connections to the peers; an input left with no listed peer is also freed from a
    // source its device still holds.
    void disconnectPlug(VelmorTarn::ITarnPlug* plug, std::vector<VelmorTarn::ITarnPlug*>& peers);
    // Aligns the input phase of every audio connection from source to destination with the clock master's
    // timing; 0, or the first failing transporter status.
    OSStatus adjustInputPhase(VelmorTarn::ITarnDevice* clockMaster, UInt32 samplePeriod, UInt32 transferDelay,
                              VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination);

    static tCMS* c_ptCMS;
    static UInt32 c_nRefCount;
    // Creator id of the metadata that the enabler keeps on devices.
    static const QUuid c_metadataCreatorID;

private:
    // The network written as a configuration's text; raises as getConfiguration does.
    QString configurationText();
    // Applies a configuration that has been read: disconnects everything, restores it and aligns the input
    // phases; on any failure, or when a bus reset overtook it, disconnects everything again, gives back the
    // rates the restore set and the computer's plugs and streams it made (RestoreUndo), and reports. Only an
    // apply that got that far gives the devices the file's nicknames, last (noting those it shortened).
    // For a put-back (putBack not null), the devices it sets aside are left as they are, every disconnection is
    // disconnectEachDevice's, and a failure names the device at fault in it.
    void applyConfiguration(Reader& reader, bool substitute, bool keepPlaceholders, PutBackRound* putBack = nullptr);
    // disconnectEachDevice after a restore failed (for a put-back, without the devices it set aside): a device
    // that fails to stop costs the others nothing. Never throws.
    void disconnectAfterFailedRestore(const std::set<UInt64>* putBackSetAside = nullptr);
    // disconnectAll one device at a time: a device that fails to stop, or a plug that fails to let a connection
    // go, is traced and left as it is, and the others go on; the devices of leftAsTheyAre (by GUID) are not asked
    // to stop at all. Never throws.
    void disconnectEachDevice(const std::set<UInt64>& leftAsTheyAre);
    // Has the bus managers hear the bus change a bus reset left pending (BusChanges.h).
    void handlePendingBusChange();

    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;  // not owned
    // What the last apply's naming shortened (getShortenedNicknames).
    std::vector<VelmorTarn::ShortenedNickname> m_shortenedNicknames;
    // Whether a bus reset overtook the last apply.
    bool m_interruptedByBusReset = false;
    UInt32 m_streamingDriverIsochID = 0;
    QString m_mainPath;
    QString m_backupPath;
    SInt32 m_remoteAccessEnabled = 1;
    SInt32 m_persistenceEnabled = 1;
    CPlugInManager m_plugInManager;
    ApplicationProperties m_applicationProperties;
    // The registry references of the interfaces under the bus managers handed out. The bus managers use them
    // for their whole life, and clients delete those before they give the service back, so they are released
    // with the service.
    std::vector<IEEE1394InterfaceObject*> m_interfaceHandles;
};

// Names of the last-configuration pair in HOME + "/Tarn", and the application-property keys the service reads.
extern const QString g_strMainFilename;
extern const QString g_strBackupFilename;
extern const std::string g_strTrue;
extern const std::string g_strPersistenceEnabled;
extern const std::string g_strIAPEnabled;
extern const std::string g_strConsoleDebugEnable;
// Named by the service, read by nobody.
extern const std::string g_strIAPPort;
extern const std::string g_strIAPPending;

// An object a client may hang on the service for the life of the standard streams; the service's destructor
// deletes it. Nothing in the system sets it.
class StdoutSink {
public:
    virtual ~StdoutSink() = default;
};
extern StdoutSink* stdoutsink;
