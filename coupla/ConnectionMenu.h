// The "&Devices" menu of the menu bar: one entry per device of the network, each opening the device item's
// submenu, then a separator and "Disconnect all". It rebuilds its items after every bus change, answers which
// devices are connected and in which order, and owns the plug-in manager the items load property dialogs with.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QAction>
#include <QObject>
#include <QString>

#include "CPlugInManager.h"
#include "FireWireInterfaces.h"
#include "Subject.h"
#include "TransporterModelID.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
class ItCMS;
}  // namespace VelmorTarn

class CTarnBusContainer;
class ConnectionMenuDeviceListItem;
class QMenu;
class QMenuBar;
class QWidget;

class ConnectionMenu : public QObject {
    Q_OBJECT

public:
    ConnectionMenu();
    ~ConnectionMenu() override;
    ConnectionMenu(const ConnectionMenu&) = delete;
    ConnectionMenu& operator=(const ConnectionMenu&) = delete;

    // The model id of devices that never get an entry: the one several models share.
    static constexpr std::uint32_t c_hiddenModelID = kModelIDSharedByModels;
    // The id of the "<No Devices>" entry.
    static constexpr int c_noDevicesItemId = 0;

    class BusEventObserver : public VelmorTarn::Observer {
    public:
        explicit BusEventObserver(ConnectionMenu* owner) : Observer(nullptr, true), m_owner(owner) {}
        void event() override;

    private:
        ConnectionMenu* m_owner;
    };

    // Makes a new Devices menu and appends it to the menu bar; the widget is not used.
    void setMenuBar(QMenuBar* menuBar, QWidget* unused);
    // Attaches to the container: observes its bus changes behind the container's own observer, fills the menu and
    // becomes the container's Devices menu. Enabler failures reach the caller.
    void setCTarnBusContainer(CTarnBusContainer* container, VelmorTarn::ItCMS* cms);
    void populateList();
    void populateBusMgrsDevices(VelmorTarn::ITarnBusManager* busManager);
    void populateDevice(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriverDevice);
    // Rebuilds every item from the devices now on the bus; a device still there keeps its place in the connection
    // order. Then, where the change stopped streams, a "Streams stopped" window says which and why, and which
    // devices the container disconnected for them (StoppedStreamsNote.h).
    void busChangeEvent();
    // The network went: every device goes from the menu, which says "<No Devices>".
    void networkGone();
    void checkForEmptyMenu();
    virtual void debugDeviceList();
    // Appends the connected items by ascending connection number, equal numbers in ascending GUID order.
    void getConnectionOrder(std::vector<ConnectionMenuDeviceListItem*>& items);
    // After a load: the devices it joined (by GUID, in the order its file lists them) come next in the connection
    // order, every other device after them, whatever was joined by hand before.
    void numberConnections(const std::vector<std::uint64_t>& joined);
    void forceDeviceMenuUpdate();
    void setDeviceNames();
    // How the menu and the warnings name an item's device: its label (deviceLabel), and its GUID in parentheses
    // where another item's device has the same label, so that two devices nobody named can be told apart ("KSV
    // Device (KSV) (4c7e15f0000b0102)"). The other items' labels are the ones they read last: their devices may
    // be gone (the bus container drops the unconnected ones as it ends).
    QString labelOf(const ConnectionMenuDeviceListItem& item) const;
    // The device as the menu and the warnings name it: its item's label; the computer, which has no item, by its
    // own label ("Streaming Driver (Tarn Driver)").
    QString labelOfDevice(VelmorTarn::ITarnDevice* device);
    // Refreshes the items in GUID order up to the first connected one; whether there is one.
    bool deviceConnected();
    unsigned getConnectedItems();

    QMenu* devicesMenu() const { return m_devicesMenu; }
    // The entry naming the devices on another FireWire interface, which are not managed, the first where the list
    // goes on in the entries below it (all named "NotManaged"); null without any.
    QAction* notManagedEntry() const { return m_notManagedEntry; }
    QAction* disconnectAllAction() { return &m_disconnectAllAction; }
    const std::map<std::uint64_t, ConnectionMenuDeviceListItem*>& items() const { return m_itemsByGUID; }

public slots:
    virtual void disconnectAll();
    void setUpMenuItems();

signals:
    void disconnectedAll();

private:
    void deleteItems();
    void appendDisconnectAll();
    // After the devices: once, the entry naming the devices on another interface (disabled), each as the menu
    // names a device, with its GUID where another reads the same.
    void appendNotManaged();
    // Shows what the bus change stopped and the container took down, once.
    void tellStoppedStreams();

    CTarnBusContainer* m_busContainer = nullptr;
    VelmorTarn::ItCMS* m_cms = nullptr;
    QMenuBar* m_menuBar = nullptr;
    std::map<std::uint64_t, ConnectionMenuDeviceListItem*> m_itemsByGUID;
    BusEventObserver m_busEventObserver;
    QMenu* m_devicesMenu = nullptr;
    QAction m_disconnectAllAction;
    bool m_noDevicesEntryShown = false;
    CPlugInManager m_guiPlugInManager;
    // The devices on another interface, read when the menu attaches (their interface's changes are not heard).
    std::vector<VelmorTarn::UnmanagedDevice> m_notManaged;
    QAction* m_notManagedEntry = nullptr;  // the Devices menu's
};
