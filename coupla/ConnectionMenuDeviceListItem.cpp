#include "ConnectionMenuDeviceListItem.h"

#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <QAction>
#include <QScopedValueRollback>
#include <QTimer>

#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "CouplaProperties.h"
#include "DeviceLabel.h"
#include "ErrorTexts.h"
#include "EventGuard.h"
#include "HALPropertyList.h"
#include "IApplicationProperties.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "MenuEntryText.h"
#include "MenuItemIds.h"
#include "NetworkPresence.h"
#include "PropertyDialogLoader.h"
#include "WarningDialogImplementation.h"

namespace {

constexpr unsigned kModelName = 2;

void showWarning(const QString& caption, const QString& message) {
    WarningDialogImplementation::createWarningDialog(caption)->addMessage(message);
}

// Whether a word-clock plug of the device, input or output, is linked to another device's.
bool hasClockLink(VelmorTarn::ITarnDevice& device) {
    for (const bool input : {true, false}) {
        std::vector<unsigned int> ids;
        device.getPlugIds(input, VelmorTarn::kPlugTypeWordClock, ids);
        for (unsigned int id : ids) {
            VelmorTarn::ITarnPlug* plug = device.getPlug(input, VelmorTarn::kPlugTypeWordClock, id);
            if (plug == nullptr) continue;
            std::vector<VelmorTarn::ITarnPlug*> peers;
            plug->getConnections(peers);
            if (!peers.empty()) return true;
        }
    }
    return false;
}

// What a failure reported in a warning window says; a code without an exception class has no text of its own.
QString failureText(ETarnCode status) {
    return QString("Unknown error (%1).").arg(status);
}

}  // namespace

std::uint32_t ConnectionMenuDeviceListItem::m_connectionCounter = 0;

ConnectionMenuDeviceListItem::DevStateChangeObserver::DevStateChangeObserver(VelmorTarn::ITarnDevice* device,
                                                                             ConnectionMenuDeviceListItem* owner)
    : Observer(device->getStateChageSubject(), true), m_owner(owner) {}

void ConnectionMenuDeviceListItem::DevStateChangeObserver::event() { m_owner->deviceStateChange(); }

ConnectionMenuDeviceListItem::ConnectionMenuDeviceListItem(VelmorTarn::ITarnDevice* device,
                                                           VelmorTarn::ITarnDevice* streamingDriverDevice,
                                                           CTarnBusContainer* busContainer, QMenu* devicesMenu,
                                                           ConnectionMenu* connectionMenu,
                                                           CPlugInManager& guiPlugInManager, VelmorTarn::ItCMS* cms)
    : m_device(device),
      m_streamingDriverDevice(streamingDriverDevice),
      m_devicesMenu(devicesMenu),
      m_connectionMenu(connectionMenu),
      m_deviceMenu(devicesMenu),
      m_busContainer(busContainer),
      m_guiPlugInManager(guiPlugInManager),
      m_devStateChangeObserver(device, this),
      m_inputChannelMap(readInputMap()),
      m_outputChannelMap(readOutputMap()),
      m_cms(cms) {
    m_onlySingleDeviceConnect = m_cms->getApplicationProperties()->getValue("OnlySingleDeviceConnect") == "1";

    QAction* entry = menuids::insertSubmenu(
        m_devicesMenu, platform::MenuEntryText(QString::fromStdString(m_device->getNameString(kModelName))),
        &m_deviceMenu);
    entry->setCheckable(true);
    m_deviceEntryId = menuids::itemId(entry);

    // Every entry's work runs guarded: what it lets escape ends the application through its start-up warning.
    const auto addEntry = [this](const QString& text, void (ConnectionMenuDeviceListItem::*slot)()) {
        QAction* action = menuids::insertItem(&m_deviceMenu, text);
        connect(action, &QAction::triggered, this, [this, slot] { runGuarded([this, slot] { (this->*slot)(); }); });
        return menuids::itemId(action);
    };
    m_connectItemId = addEntry(tr("Connect to Mac"), &ConnectionMenuDeviceListItem::connectDevice);
    m_disconnectItemId = addEntry(tr("Disconnect"), &ConnectionMenuDeviceListItem::disconnectDevice);
    // A device without a property dialog has nothing to show there.
    if (hasPropertyDialog(m_guiPlugInManager, m_device))
        m_propertiesItemId = addEntry(tr("Properties"), &ConnectionMenuDeviceListItem::openDeviecConfiguration);

    reflectConnectionState();
    setDialogAndDeviceName();
    connect(&m_deviceMenu, &QMenu::aboutToShow, this, [this] { runGuarded([this] { setUpMenuItems(); }); });
}

ConnectionMenuDeviceListItem::~ConnectionMenuDeviceListItem() {
    menuids::removeItem(m_devicesMenu, m_deviceEntryId);
    releasePropertyDialog(m_guiPlugin);
}

ChannelMap ConnectionMenuDeviceListItem::readInputMap() {
    return ChannelMap(true, m_device, "audioInputChanMask", "selInputChanMask", "inputConnectionOrder");
}

ChannelMap ConnectionMenuDeviceListItem::readOutputMap() {
    return ChannelMap(false, m_device, "audioOutputChanMask", "selOutputChanMask", "outputConnectionOrder");
}

QAction* ConnectionMenuDeviceListItem::deviceEntry() const { return menuids::findItem(m_devicesMenu, m_deviceEntryId); }
QAction* ConnectionMenuDeviceListItem::connectEntry() const {
    return menuids::findItem(&m_deviceMenu, m_connectItemId);
}
QAction* ConnectionMenuDeviceListItem::disconnectEntry() const {
    return menuids::findItem(&m_deviceMenu, m_disconnectItemId);
}
QAction* ConnectionMenuDeviceListItem::propertiesEntry() const {
    return menuids::findItem(&m_deviceMenu, m_propertiesItemId);
}

QString ConnectionMenuDeviceListItem::label() {
    readLabel();
    return m_connectionMenu->labelOf(*this);
}

void ConnectionMenuDeviceListItem::readLabel() { m_plainLabel = deviceLabel(*m_device); }

QString ConnectionMenuDeviceListItem::shownLabel() {
    try {
        return label();
    } catch (...) {
        return m_connectionMenu->labelOf(*this);  // a device that cannot be read now keeps the name it showed
    }
}

void ConnectionMenuDeviceListItem::enableByConnectionRule(bool connected) {
    bool mayConnect = !connected;
    if (m_onlySingleDeviceConnect) mayConnect = mayConnect && m_connectionMenu->getConnectedItems() == 0;
    connectEntry()->setEnabled(mayConnect);
    disconnectEntry()->setEnabled(connected);
}

bool ConnectionMenuDeviceListItem::refreshFromDevice() {
    const bool connected = m_device->isConnected();
    // The entry is gone while the Devices menu is being rebuilt.
    if (QAction* entry = deviceEntry()) entry->setChecked(connected);
    m_connected = connected;
    enableByConnectionRule(connected);
    return connected;
}

void ConnectionMenuDeviceListItem::reflectConnectionState() {
    refreshFromDevice();
    if (m_device->isConnected())
        startClockCheck();
    else
        stopClockCheck();
}

void ConnectionMenuDeviceListItem::setUpMenuItems() {
    refreshFromDevice();
    if (!CouplaProperties::c_bConfigurationChangesEnabled && m_busContainer->isPresetLoaded()) {
        connectEntry()->setEnabled(false);
        disconnectEntry()->setEnabled(false);
    }
}

// Runs work; a failure is shown in a warning window with the caption and keeps the rest of work from running.
// A code is raised again as its exception class first; a code without a class and any other exception are
// shown too, so that no failure of a command goes unreported or ends the application. unknownText is what a
// failure that is neither an exception nor a code says; empty: nothing is shown for it. A failure met after the
// FireWire network went says that the network has not answered: the device is not to blame. Every text shown
// starts with lead, whatever the failure was.
void ConnectionMenuDeviceListItem::reportingFailures(const QString& caption, const QString& unknownText,
                                                     const std::function<std::string(std::exception&)>& describe,
                                                     const std::function<void()>& work, const QString& lead) {
    const auto show = [&caption, &lead](const QString& message) {
        showWarning(caption, lead + (fireWireNetworkPresent() ? message : networkSilentText()));
    };
    try {
        try {
            work();
        } catch (ETarnCode status) {
            VelmorTarn::throwETarnExceptionByOSStatus(status, m_cms->getOffendingDevice());
        }
    } catch (std::exception& failure) {
        show(QString::fromStdString(describe(failure)));
    } catch (ETarnCode status) {
        show(failureText(status));
    } catch (...) {
        if (!unknownText.isEmpty()) show(unknownText);
    }
}

void ConnectionMenuDeviceListItem::takeConnectionNumber() { m_connectionNumber = ++m_connectionCounter; }

void ConnectionMenuDeviceListItem::connectDevice() {
    takeConnectionNumber();
    const std::string name = m_device->getNameString(kModelName);
    // A failed connect has already been rolled back, taking this device's links down: the person must learn of it,
    // and of which device could not join. Where the bus had no room for the computer's streams for it rather than
    // for the device's, the computer is named.
    const auto describe = [this](std::exception& failure) {
        VelmorTarn::ITarnDevice* blamed = m_cms->getOffendingDevice();
        const bool computer = blamed != nullptr && blamed == m_streamingDriverDevice;
        return VelmorTarn::translateFailureOf(failure, computer ? deviceLabel(*blamed).toStdString()
                                                                     : label().toStdString());
    };
    bool joined = false;
    const QScopedValueRollback<bool> joining(m_joining, true);
    // The window names the device as its entry does: of several devices of one model, the one that failed.
    reportingFailures("Errors connecting device " + shownLabel(), QString(), describe, [&] {
        m_inputChannelMap = readInputMap();
        m_outputChannelMap = readOutputMap();
        std::cout << "connecting device " << name << " to streaming driver\n" << std::flush;
        m_busContainer->connectDeviceToStreamingDriver(m_device, m_streamingDriverDevice, false, 0, 1);
        m_connected = true;
        if (m_onlySingleDeviceConnect) m_connectionMenu->forceDeviceMenuUpdate();
        reflectConnectionState();
        joined = true;
    });
    // The device's state changes while it was being joined may have marked it connected: the entry shows what
    // the roll-back left.
    if (!joined) reflectConnectionState();
}

void ConnectionMenuDeviceListItem::disconnectDevice() {
    const std::string name = m_device->getNameString(kModelName);
    std::cout << "Disconnecting device " << name << "from all connected devices\n" << std::flush;
    const QString gone = shownLabel();
    std::vector<CTarnBusContainer::ClockLoss> losses;
    reportingFailures("Errors disconnecting device " + gone, tr("Unknown error."), VelmorTarn::translateException,
                      [&] { losses = m_busContainer->disconnectFromAll(m_device, m_streamingDriverDevice); });
    afterDisconnect();
    // A device that followed this one's clock and could be given no other goes on without one: the person learns
    // which, and why: the line naming it comes first, whatever the cause (a code without a class too).
    for (const CTarnBusContainer::ClockLoss& loss : losses) {
        const QString label = m_connectionMenu->labelOfDevice(loss.device);
        const QString lost = QString::fromStdString(VelmorTarn::deviceNamed(label.toStdString())) +
                             " follows no word clock since '" + gone + "' was disconnected.\n";
        reportingFailures(tr("Clock Warning"), tr("Unknown error."), VelmorTarn::translateException,
                          [&] { std::rethrow_exception(loss.cause); }, lost);
    }
}

void ConnectionMenuDeviceListItem::afterDisconnect() {
    m_connected = false;
    if (m_onlySingleDeviceConnect) m_connectionMenu->forceDeviceMenuUpdate();
    reflectConnectionState();
}

void ConnectionMenuDeviceListItem::openDeviecConfiguration() {
    ::openDeviecConfiguration(m_guiPlugInManager, m_device, m_cms->getApplicationProperties(), m_guiPlugin,
                              [this] { setDialogAndDeviceName(); });
}

void ConnectionMenuDeviceListItem::setDialogAndDeviceName() {
    const QString text = label();
    setPropertyDialogCaption(m_guiPlugin, text.toStdString());
    if (QAction* entry = deviceEntry()) entry->setText(platform::MenuEntryText(text));
}

void ConnectionMenuDeviceListItem::registerDump() {
    try {
        m_device->setHALProperty("RegisterDump", "1");
    } catch (...) {
    }
}

void ConnectionMenuDeviceListItem::deviceStateChange() {
    // While a load or this item's own join changes the device, its channels are only noted: the device may change
    // its channels as it is set to the network's rate (a KSV switches its plug layout), and joining it again in
    // the middle of the join would take down the links the join is making.
    if (m_busContainer->isLoading() || m_joining) {
        m_inputChannelMap = readInputMap();
        m_outputChannelMap = readOutputMap();
        return;
    }
    std::cout << "ConnectionMenuDeviceListItem::deviceStateChange() called" << std::endl;
    setDialogAndDeviceName();
    reflectConnectionState();
    if (m_connected) {
        const ChannelMap input = readInputMap();
        const ChannelMap output = readOutputMap();
        if (!(input == m_inputChannelMap) || !(output == m_outputChannelMap)) {
            m_inputChannelMap = input;
            m_outputChannelMap = output;
            m_busContainer->disconnectFromStreamingDriver(m_device, m_streamingDriverDevice);
            m_busContainer->connectDeviceToStreamingDriver(m_device, m_streamingDriverDevice, false, 0, 1);
        }
        startClockCheck();
    }
    reflectConnectionState();
}

void ConnectionMenuDeviceListItem::startClockCheck() {
    std::cout << " ConnectionMenuDeviceListItem::startClockCheck" << std::endl;
    delete m_clockCheckTimer;
    m_clockCheckTimer = nullptr;
    if (m_clockWarningShown) return;
    m_clockCheckTimer = new QTimer(this);
    m_clockCheckTimer->setObjectName("ClockCheckTimer");
    connect(m_clockCheckTimer, &QTimer::timeout, this, &ConnectionMenuDeviceListItem::clockCheckTimer);
    m_clockCheckTimer->start(c_clockCheckPeriodMs);
}

void ConnectionMenuDeviceListItem::stopClockCheck() {
    delete m_clockCheckTimer;
    m_clockWarningShown = false;
    m_clockCheckTimer = nullptr;
}

void ConnectionMenuDeviceListItem::clockCheckTimer() {
    // A read the device answers with a status, or with the text of a read its property list refuses, is as refused
    // as one that throws: it tells nothing of the device's clock.
    struct RefusedRead {};
    const auto read = [this](const char* name) {
        std::string value;
        if (const OSStatus status = m_device->getHALProperty(name, value)) throw ETarnCode{status};
        if (value == HALPropertyList::kRefusedText) throw RefusedRead{};
        return value;
    };
    try {
        const QString text = label();
        const std::string isMaster = read("IsWordClockMaster");
        const std::string master = read("WordClockMaster");
        std::cout << "Device'" << text.toStdString() << "' IsWordClockMaster " << isMaster << "WordClockMaster "
                  << master << std::endl;
        if (isMaster == master) return;
        // The role checked is the one a word-clock link gives the device. A device linked to no clock (a loaded
        // configuration may join it to peers alone, as the patchbay leaves a device that only receives MIDI) was
        // given no clock to follow and clocks nobody: however it reads, there is nothing to configure.
        if (!hasClockLink(*m_device)) {
            std::cout << "Device'" << text.toStdString() << "' has no word-clock link: its clock is not checked"
                      << std::endl;
            return;
        }
        showWarning(tr("Clock Warning"), "Configure device '" + text + "' to use Tarn AutoSlave mode.");
        m_clockWarningShown = true;
        if (m_clockCheckTimer != nullptr) m_clockCheckTimer->stop();
    } catch (...) {
        std::cout << "ConnectionMenuDeviceListItem::clockCheckTimer - gettng properties failed." << std::endl;
    }
}
