/*
 * Keeps a Devices menu in step with the devices on the bus. A bus notification discards the items
 * and builds new ones from the bus managers' lists, carrying over each device's place in the
 * connection order. The map of items by GUID is the shared state that naming, counting, ordering
 * and the empty-menu check read. An item adds its own entry to the menu and removes it on
 * deletion, so the menu must outlive the items. setMenuBar has to run before setCTarnBusContainer,
 * because filling works on the menu made there.
 */
#include "ConnectionMenu.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStringList>

#include "BidiIsolation.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenuDeviceListItem.h"
#include "DeviceLabel.h"
#include "ETarnException.h"
#include "ErrorTexts.h"
#include "EventGuard.h"
#include "GuidWords.h"
#include "HALGUIPlugIn.h"
#include "PropertyDialogLoader.h"
#include "StoppedStreamsNote.h"
#include "WarningDialogImplementation.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "MenuEntryText.h"
#include "MenuItemIds.h"
#include "NamesReadAlike.h"
#include "WarningDialogImplementation.h"
#include "WrappedEntries.h"

namespace {

// How many times the entries naming the devices not managed are narrowed to keep the menu on its screen.
constexpr int kNarrowingTries = 4;

}  // namespace

void ConnectionMenu::BusEventObserver::event() { m_owner->busChangeEvent(); }

ConnectionMenu::ConnectionMenu()
    : m_busEventObserver(this), m_guiPlugInManager(makePropertyDialogPlugInManager()) {
    m_disconnectAllAction.setObjectName(tr("Disconnect all"));
    // Connected once here, not in setMenuBar: the action is a member that outlives each menu it is
    // added to, and a second connection would disconnect twice per click.
    connect(&m_disconnectAllAction, &QAction::triggered, this, [this] { runGuarded([this] { disconnectAll(); }); });
}

ConnectionMenu::~ConnectionMenu() {
    // The items' submenus are children of the Devices menu: the items go first.
    m_busEventObserver.setSubject(nullptr, true);
    deleteItems();
    delete m_devicesMenu;
}

// The old items go before the old menu, since an item's destructor removes its entry from that
// menu. On the first call both steps do nothing: the map is empty and the menu pointer is null.
void ConnectionMenu::setMenuBar(QMenuBar* menuBar, QWidget*) {
    deleteItems();
    delete m_devicesMenu;
    m_devicesMenu = new QMenu;
    // The flag describes the menu just deleted; left true, it would keep checkForEmptyMenu from
    // adding the entry to the new one.
    m_noDevicesEntryShown = false;
    m_menuBar = menuBar;
    m_devicesMenu->setTitle(tr("&Devices"));
    m_menuBar->addMenu(m_devicesMenu);
    m_disconnectAllAction.setText(tr("Disconnect all"));
    m_disconnectAllAction.setShortcut(Qt::CTRL | Qt::Key_D);
    connect(m_devicesMenu, &QMenu::aboutToShow, this, [this] { runGuarded([this] { setUpMenuItems(); }); });
}

void ConnectionMenu::setCTarnBusContainer(CTarnBusContainer* container, VelmorTarn::ItCMS* cms) {
    m_busContainer = container;
    m_cms = cms;
    m_busEventObserver.setSubject(&container->m_busChangeMux, true);
    m_notManaged = container->devicesOnOtherInterfaces();
    // The order of these four calls matters: the empty check looks at the items just made, and
    // appendNotManaged compares names with those items and finds its position from the Disconnect
    // all action.
    populateList();
    checkForEmptyMenu();
    appendDisconnectAll();
    appendNotManaged();
    container->m_connectionMenu = this;
}

// Only adds items, so a caller wanting a fresh list deletes the old ones first. With the network
// gone it adds nothing, which after deleteItems leaves the map empty for checkForEmptyMenu to
// report.
void ConnectionMenu::populateList() {
    if (m_menuBar == nullptr || m_busContainer == nullptr || m_busContainer->networkGone()) return;
    for (VelmorTarn::ITarnBusManager* busManager : m_busContainer->busManagers()) populateBusMgrsDevices(busManager);
    // Each item named itself before the items after it were made: devices that read alike learn it now.
    setDeviceNames();
}

void ConnectionMenu::populateBusMgrsDevices(VelmorTarn::ITarnBusManager* busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    for (VelmorTarn::ITarnDevice* device : devices) populateDevice(device, busManager->getConnectionManagerDevice());
}

void ConnectionMenu::populateDevice(VelmorTarn::ITarnDevice* device, VelmorTarn::ITarnDevice* streamingDriverDevice) {
    if (device->canCreatePlugsOnDemand()) return;
    if (device->getHALID().modelID == c_hiddenModelID) return;
    const std::uint64_t guid = device->getGUID();
    const std::string name = device->getNameString(2);
    std::cout << "ConnectionMenu::populateDevice Device '" << name << "' Guid: " << guid << std::endl;
    // The first item made for a GUID wins, so a device listed twice gets one entry, tied to the
    // streaming driver device of the bus manager that listed it first.
    if (m_itemsByGUID.count(guid) != 0) {
        std::cout << "found existing device'" << std::endl;
        return;
    }
    std::cout << " added device '" << name << "'" << std::endl;
    // The constructor inserts the menu entry and asks labelOf for its text while the item is not
    // yet in the map, so it is compared only with items made earlier.
    auto* item = new ConnectionMenuDeviceListItem(device, streamingDriverDevice, m_busContainer, m_devicesMenu, this,
                                                  m_guiPlugInManager, m_cms);
    std::cout << "done adding device '" << name << "'" << std::endl;
    m_itemsByGUID.emplace(guid, item);
}

void ConnectionMenu::busChangeEvent() {
    std::cout << " ConnectionMenu::busChangeEvent called" << std::endl;
    // The items' submenus stay children of the menu; clearing drops only the entries.
    m_devicesMenu->clear();
    // clear() deletes the actions the menu owns, this entry among them, so the pointer must not
    // outlive it. The Disconnect all action belongs to this object and is merely taken out, to be
    // added again below.
    m_notManagedEntry = nullptr;
    m_noDevicesEntryShown = false;
    // The order the devices were joined in outlives their items: the clock goes to the next one joined.
    std::map<std::uint64_t, std::uint32_t> connectionNumbers;
    // The numbers live in the items, so they are copied out before deleteItems. A GUID that is new
    // to the bus finds no kept number and stays with the one its item started with.
    for (const auto& [guid, item] : m_itemsByGUID) connectionNumbers.emplace(guid, item->connectionNumber());
    deleteItems();
    populateList();
    for (const auto& [guid, item] : m_itemsByGUID) {
        if (const auto kept = connectionNumbers.find(guid); kept != connectionNumbers.end())
            item->keepConnectionNumber(kept->second);
    }
    debugDeviceList();
    checkForEmptyMenu();
    appendDisconnectAll();
    appendNotManaged();
    // Comes last because the note is composed with this menu's help, which should already hold the
    // rebuilt items.
    tellStoppedStreams();
}

void ConnectionMenu::tellStoppedStreams() {
    if (m_busContainer == nullptr) return;
    const std::optional<VelmorTarn::StoppedStreams> stopped = m_busContainer->takeStoppedStreams();
    if (!stopped) return;
    const StoppedStreamsNote note = stoppedStreamsNote(*stopped, *this);
    if (!note.text.isEmpty()) WarningDialogImplementation::createWarningDialog(note.caption)->addMessage(note.text);
}

void ConnectionMenu::networkGone() {
    // Nothing of the network is left to name, on any interface.
    m_notManaged.clear();
    // The rebuild ends in an empty menu because populateList returns early once the container
    // reports the network gone; the container has to report that before this call.
    busChangeEvent();
}

// The flag mirrors whether the entry is in the menu, so repeated calls neither add it twice nor
// remove it twice. Code that clears or replaces the menu must reset the flag.
void ConnectionMenu::checkForEmptyMenu() {
    if (!m_itemsByGUID.empty() && m_noDevicesEntryShown) {
        menuids::removeItem(m_devicesMenu, c_noDevicesItemId);
        m_noDevicesEntryShown = false;
    } else if (m_itemsByGUID.empty() && !m_noDevicesEntryShown) {
        menuids::insertItem(m_devicesMenu, tr("<No Devices>"), c_noDevicesItemId, 0)->setEnabled(false);
        m_noDevicesEntryShown = true;
    }
}

void ConnectionMenu::debugDeviceList() {
    std::cout << "Devices currently on GUI\n" << "------------------------\n";
    for (const auto& [guid, item] : m_itemsByGUID) std::cout << "Device GUID " << guid << "\n";
    std::cout.flush();
}

void ConnectionMenu::getConnectionOrder(std::vector<ConnectionMenuDeviceListItem*>& items) {
    std::vector<ConnectionMenuDeviceListItem*> connected;
    for (const auto& [guid, item] : m_itemsByGUID)
        if (item->isConnectedFlag()) connected.push_back(item);
    // The map yields ascending GUIDs and the stable sort keeps that order among equal numbers.
    // With GUIDs 1, 2 and 3 numbered 5, 2 and 2, the result is 2, 3, 1.
    std::stable_sort(connected.begin(), connected.end(), [](const auto* a, const auto* b) {
        return a->connectionNumber() < b->connectionNumber();
    });
    items.insert(items.end(), connected.begin(), connected.end());
}

// Numbers come from one rising counter shared by the items. With the counter at 7, items A, B and
// C, and joined listing C then A, C takes 8, A takes 9 and B takes 10. A GUID without an item is
// skipped and uses no number.
void ConnectionMenu::numberConnections(const std::vector<std::uint64_t>& joined) {
    for (std::uint64_t guid : joined) {
        if (auto found = m_itemsByGUID.find(guid); found != m_itemsByGUID.end()) found->second->takeConnectionNumber();
    }
    for (const auto& [guid, item] : m_itemsByGUID) {
        if (std::find(joined.begin(), joined.end(), guid) == joined.end()) item->takeConnectionNumber();
    }
}

// Where only one device may connect, each Connect entry depends on the flags of the other items,
// so an item changing its own state sets its flag before calling this.
void ConnectionMenu::forceDeviceMenuUpdate() {
    for (const auto& [guid, item] : m_itemsByGUID) item->reflectConnectionState();
}

void ConnectionMenu::setDeviceNames() {
    // Every label read before any is compared: a device renamed since reads apart at once.
    for (const auto& [guid, item] : m_itemsByGUID) item->readLabel();
    for (const auto& [guid, item] : m_itemsByGUID) item->setDialogAndDeviceName();
}

QString ConnectionMenu::labelOf(const ConnectionMenuDeviceListItem& item) const {
    const QString& label = item.plainLabel();
    // The item is told from the others by address, and plain labels are compared, not shown ones:
    // an added GUID would make two equal names look different.
    const bool alike = std::any_of(m_itemsByGUID.begin(), m_itemsByGUID.end(), [&](const auto& entry) {
        return entry.second != &item && platform::NamesReadAlike(entry.second->plainLabel().toStdString(),
                                                                 label.toStdString());
    });
    return labelAmongOthers(label, alike, item.device()->getGUID());
}

QString ConnectionMenu::labelOfDevice(VelmorTarn::ITarnDevice* device) {
    for (const auto& [guid, item] : m_itemsByGUID) {
        if (item->device() == device) return item->shownLabel();
    }
    return deviceLabel(*device);
}

// More than a query: refreshing a connected item also restarts its clock check timer, and
// refreshing an unconnected one stops it.
bool ConnectionMenu::deviceConnected() {
    for (const auto& [guid, item] : m_itemsByGUID) {
        item->reflectConnectionState();
        if (item->isConnectedFlag()) return true;
    }
    return false;
}

// Counts the flags as last read and asks no device. The items call this in the middle of their own
// refresh, so refreshing them here would recurse.
unsigned ConnectionMenu::getConnectedItems() {
    return static_cast<unsigned>(std::count_if(m_itemsByGUID.begin(), m_itemsByGUID.end(),
                                               [](const auto& entry) { return entry.second->isConnectedFlag(); }));
}

void ConnectionMenu::disconnectAll() {
    const std::vector<UInt64> silent = m_busContainer->disconnectAll();
    m_busContainer->personDisconnected();
    // Sent before the check for silent devices, so listeners hear of the disconnect even when some
    // did not answer.
    emit disconnectedAll();
    // A device that did not answer may still be sending: the person learns which, in the words a load it refuses
    // says them in.
    if (silent.empty()) return;
    // Never thrown; it only supplies the standard text for a communication failure.
    VelmorTarn::ETarnCommsException failure;
    WarningDialogImplementation::createWarningDialog(tr("Errors disconnecting all devices"))
        ->addMessage(QString::fromStdString(VelmorTarn::translateException(failure)) + QLatin1Char('\n') +
                     m_busContainer->silentText(silent));
}

void ConnectionMenu::setUpMenuItems() {
    setDeviceNames();
    m_disconnectAllAction.setEnabled(deviceConnected());
}

void ConnectionMenu::deleteItems() {
    // Until clear() runs the map holds freed pointers, so nothing an item's destructor reaches may
    // look items up here.
    for (const auto& [guid, item] : m_itemsByGUID) delete item;
    m_itemsByGUID.clear();
}

void ConnectionMenu::appendNotManaged() {
    m_notManagedEntry = nullptr;
    if (m_notManaged.empty()) return;
    // Each name isolated as the devices' entries are (deviceLabel), so that they compare alike.
    std::vector<QString> labels;
    for (const VelmorTarn::UnmanagedDevice& device : m_notManaged) {
        const std::string label =
            device.model.empty() ? platform::GuidWords(device.guid) : platform::IsolatedName(device.model);
        labels.push_back(QString::fromStdString(label));
    }
    QStringList named;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto readsLike = [&](const QString& other) {
            return platform::NamesReadAlike(other.toStdString(), labels[i].toStdString());
        };
        // Each label matches itself once, hence more than 1: two devices both labelled X count 2
        // each, and both get their GUID.
        const bool alike = std::count_if(labels.begin(), labels.end(), readsLike) > 1 ||
                           std::any_of(m_itemsByGUID.begin(), m_itemsByGUID.end(),
                                       [&](const auto& entry) { return readsLike(entry.second->plainLabel()); });
        named << labelAmongOthers(labels[i], alike, m_notManaged[i].guid);
    }
    const QString lead = named.size() == 1 ? tr("The device on another FireWire interface is not managed: ")
                                           : tr("Devices on another FireWire interface are not managed: ");
    // The sentence is one entry while the menu, with it, fits on its screen; a longer list goes on in the entries
    // below, narrowed until the menu, margins and columns included, fits.
    const QString whole = lead + (named.size() == 1 ? named.front()
                                                    : named.mid(0, named.size() - 1).join(QStringLiteral(", ")) +
                                                          tr(" and ") + named.back());
    const QScreen* screen = m_devicesMenu->screen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 0;
    const QFontMetrics metrics = m_devicesMenu->fontMetrics();
    // Width in pixels the text may take. The first pass shows the whole sentence regardless; later
    // passes wrap to this value.
    int room = metrics.horizontalAdvance(whole);
    std::vector<QAction*> entries;
    // If the sentence takes 1500 pixels and the menu 1560 on a 1280 screen, it is 280 over, and
    // the next pass wraps at 1220. After the last try the entries stay as they are, even if still
    // too wide.
    for (int tries = 0; tries < kNarrowingTries; ++tries) {
        // Deleting an action also takes it out of the menu, so sizeHint below measures only the
        // new entries.
        for (QAction* entry : entries) delete entry;
        entries.clear();
        for (const QString& text : tries == 0 ? QStringList{whole} : wrappedEntries(lead, named, metrics, room)) {
            // Above the separator before Disconnect all, whose shortcut's column the menu's width includes.
            const int above = static_cast<int>(m_devicesMenu->actions().indexOf(&m_disconnectAllAction)) - 1;
            // The position is looked up for every entry because each insertion pushes the
            // separator down by one. With one device the separator is at 1, so the first entry
            // goes to 1 and the next to 2, keeping the text in reading order.
            entries.push_back(menuids::insertItem(m_devicesMenu, platform::MenuEntryText(text), -1, above));
            entries.back()->setObjectName(QStringLiteral("NotManaged"));
            entries.back()->setEnabled(false);
        }
        const int over = m_devicesMenu->sizeHint().width() - screenWidth;
        // Without a screen there is no width to fit, so the single whole entry stays.
        if (screen == nullptr || over <= 0) break;
        room -= over;
    }
    m_notManagedEntry = entries.front();
}

// Expects a menu without these two entries, as after clear() or in a new menu; a repeated call
// would add another separator.
void ConnectionMenu::appendDisconnectAll() {
    m_devicesMenu->addSeparator();
    m_devicesMenu->addAction(&m_disconnectAllAction);
}
