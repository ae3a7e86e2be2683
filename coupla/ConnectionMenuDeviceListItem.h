// One device's entry of the Devices menu with its submenu "Connect to Mac", "Disconnect" and, for a device with a
// property dialog, "Properties". The item connects the device to the computer's streaming driver and disconnects
// it through the bus container, keeps its entries in step with the device, follows the device's state changes (a
// changed channel layout of a connected device reconnects it), and while the device is connected checks every five
// seconds that its reported word-clock role matches the one it was given, warning once when it does not.
#pragma once

#include <cstdint>
#include <functional>

#include <QMenu>
#include <QObject>
#include <QString>

#include "ChannelMap.h"
#include "Subject.h"

namespace VelmorTarn {
class ITarnDevice;
class ItCMS;
}  // namespace VelmorTarn

class CPlugInManager;
class CTarnBusContainer;
class ConnectionMenu;
class IHALGUIPlugin;
class QAction;
class QTimer;

class ConnectionMenuDeviceListItem : public QObject {
    Q_OBJECT

public:
    // Appends the device's entry to the Devices menu. Enabler failures reach the caller.
    ConnectionMenuDeviceListItem(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriverDevice,
                                 CTarnBusContainer* busContainer, QMenu* devicesMenu, ConnectionMenu* connectionMenu,
                                 CPlugInManager& guiPlugInManager, VelmorTarn::ItCMS* cms);
    ~ConnectionMenuDeviceListItem() override;
    ConnectionMenuDeviceListItem(const ConnectionMenuDeviceListItem&) = delete;
    ConnectionMenuDeviceListItem& operator=(const ConnectionMenuDeviceListItem&) = delete;

    // Follows the device's state-change subject from its end, after the enabler's own observers.
    class DevStateChangeObserver : public VelmorTarn::Observer {
    public:
        DevStateChangeObserver(VelmorTarn::ITarnDevice* device, ConnectionMenuDeviceListItem* owner);
        void event() override;

    private:
        ConnectionMenuDeviceListItem* m_owner;
    };

    static constexpr int c_clockCheckPeriodMs = 5000;

    // Reads the device's connection state into the check mark, the flag and the entries, and starts or stops the
    // clock check with it.
    void reflectConnectionState();
    // The model name, followed by the user's name in parentheses when there is one, and by the GUID where another
    // device of the Devices menu reads alike (ConnectionMenu::labelOf). Reads the device's label first.
    QString label();
    // Reads the device's label (deviceLabel) and keeps it, for the Devices menu to compare with the others'.
    void readLabel();
    // The label read last.
    const QString& plainLabel() const { return m_plainLabel; }
    // label(), or, when the device cannot be read now, the label it showed last.
    QString shownLabel();
    void deviceStateChange();
    void startClockCheck();
    void stopClockCheck();

    bool isConnectedFlag() const { return m_connected; }
    std::uint32_t connectionNumber() const { return m_connectionNumber; }
    // The next number of the connection order, as a join takes it.
    void takeConnectionNumber();
    // The number the device's item had before the Devices menu was rebuilt: its place in the order stays.
    void keepConnectionNumber(std::uint32_t number) { m_connectionNumber = number; }
    VelmorTarn::ITarnDevice* device() const { return m_device; }
    VelmorTarn::ItCMS* cms() const { return m_cms; }
    CPlugInManager& guiPlugInManager() const { return m_guiPlugInManager; }
    QMenu* deviceMenu() { return &m_deviceMenu; }
    QAction* deviceEntry() const;
    QAction* connectEntry() const;
    QAction* disconnectEntry() const;
    // Null for a device without a property dialog.
    QAction* propertiesEntry() const;
    QTimer* clockCheckTimerObject() const { return m_clockCheckTimer; }

    // The device's property-dialog plug-in, holding one reference while set; the property-dialog loader keeps it.
    IHALGUIPlugin* m_guiPlugin = nullptr;

public slots:
    void connectDevice();
    void disconnectDevice();
    // The entry's Disconnect, as the person chooses it: the person's own disconnection (CTarnBusContainer::
    // personDisconnected), where a change of the rate or the clock source disconnects the device only for a moment.
    void disconnectByThePerson();
    void openDeviecConfiguration();
    void setUpMenuItems();
    void setDialogAndDeviceName();
    void registerDump();
    void clockCheckTimer();

private:
    // Steps shared by reflectConnectionState and setUpMenuItems: check mark, flag and entries from the device.
    bool refreshFromDevice();
    void enableByConnectionRule(bool connected);
    void afterDisconnect();
    // describe gives the text of an exception the work throws; lead comes before every text shown.
    void reportingFailures(const QString& caption, const QString& unknownText,
                           const std::function<std::string(std::exception&)>& describe,
                           const std::function<void()>& work, const QString& lead = QString());
    ChannelMap readInputMap();
    ChannelMap readOutputMap();

    VelmorTarn::ITarnDevice* m_device;
    VelmorTarn::ITarnDevice* m_streamingDriverDevice;
    QMenu* m_devicesMenu;
    ConnectionMenu* m_connectionMenu;
    int m_deviceEntryId = -1;
    int m_connectItemId = -1;
    int m_disconnectItemId = -1;
    int m_propertiesItemId = -1;
    QMenu m_deviceMenu;
    CTarnBusContainer* m_busContainer;
    CPlugInManager& m_guiPlugInManager;
    bool m_connected = false;
    DevStateChangeObserver m_devStateChangeObserver;
    std::uint32_t m_connectionNumber = 0;
    ChannelMap m_inputChannelMap;
    ChannelMap m_outputChannelMap;
    VelmorTarn::ItCMS* m_cms;
    bool m_onlySingleDeviceConnect = false;
    bool m_clockWarningShown = false;
    // While the item joins its device to the computer: the device's state changes are the join's own.
    bool m_joining = false;
    QTimer* m_clockCheckTimer = nullptr;
    QString m_plainLabel;

    static std::uint32_t m_connectionCounter;
};
