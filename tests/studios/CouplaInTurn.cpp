/*
 * Works the application's own lists and menus as a person would and hands back the warnings this
 * brings up. An action sets a widget going, then ends in takeWarnings, which lets pending events
 * run before it collects and closes what is shown, so one action's warnings stay out of the next
 * one's answer. A choice the widgets do not offer comes back as a text in that same list.
 */
#include "CouplaInTurn.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>

#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "ItCMS.h"
#include "MainMenu.h"
#include "Preferences.h"
#include "ShownWarnings.h"

namespace tarn_test::studios {

namespace {

const char* const kNotOffered = "(not offered)";  // then what is
const char* const kNotInTheMenu = "(not in the Devices menu)";

// What the application's event loop runs at once: the restore of the last configuration, refills.
void runPending() {
    // The second pass gives a turn to work the first only set going, such as a timer of interval 0
    // started there.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

bool pick(QComboBox& list, int index) {
    if (index < 0 || index >= list.count()) return false;
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted by hand.
    list.setCurrentIndex(index);
    emit list.activated(index);
    return true;
}

}  // namespace

CouplaInTurn::CouplaInTurn() {
    m_service = VelmorTarn::createtCMS();
    m_container = std::make_unique<CTarnBusContainer>(m_service);
    m_mainMenu = std::make_unique<MainMenu>(m_container.get(), m_service);
    // Set before events run, so that a restore waiting on this timer comes due in runPending; its
    // warnings are then dropped.
    m_mainMenu->restoreTimer()->setInterval(0);
    runPending();
    closeShownWarnings();
}

CouplaInTurn::~CouplaInTurn() {
    closeShownWarnings();
    // Reset by hand because members outlive the destructor's body, and both were built on the
    // service released last.
    m_container.reset();
    m_mainMenu.reset();
    VelmorTarn::releaseCMS();
}

std::vector<std::string> CouplaInTurn::takeWarnings() {
    runPending();
    std::vector<std::string> said = shownWarnings();
    closeShownWarnings();
    return said;
}

std::vector<std::string> CouplaInTurn::chooseClockSource(int index) {
    if (!pick(*m_mainMenu->preferences()->clockSource, index)) return {kNotOffered};
    return takeWarnings();
}

std::vector<std::string> CouplaInTurn::chooseRate(UInt32 rate) {
    QComboBox& rates = *m_mainMenu->preferences()->sampleRate;
    // An absent rate gives -1, which pick refuses.
    const int index = rates.findText(QString::number(rate));
    if (!pick(rates, index)) {
        std::string offered;
        for (int i = 0; i < rates.count(); ++i) offered += (i == 0 ? "" : ", ") + rates.itemText(i).toStdString();
        return {std::string(kNotOffered) + ": the Preferences offer " + offered};
    }
    std::vector<std::string> said = takeWarnings();
    // The list shows the first rate it offers where the network runs at one it does not offer, and choosing the
    // item shown changes nothing: a person chooses another rate, then this one.
    if (this->rate() != rate && rates.count() > 1) {
        // With index 0 the detour is item 1, otherwise item 0; the count above 1 ensures it
        // exists.
        pick(rates, index == 0 ? 1 : 0);
        pick(rates, index);
        for (std::string& more : takeWarnings()) said.push_back(std::move(more));
    }
    return said;
}

UInt32 CouplaInTurn::rate() const { return m_container->getSampleRate(); }

std::vector<std::string> CouplaInTurn::choose(UInt64 guid, bool connect) {
    const auto& items = m_mainMenu->connectionMenu()->items();
    const auto found = items.find(guid);
    if (found == items.end()) return {kNotInTheMenu};
    // The menu is never opened here, so its handlers get their signal before the entry is read.
    emit found->second->deviceMenu()->aboutToShow();
    QAction* entry = connect ? found->second->connectEntry() : found->second->disconnectEntry();
    // Triggering a disabled action does nothing, and the empty answer would look like success.
    if (!entry->isEnabled()) return {kNotInTheMenu};
    entry->trigger();
    return takeWarnings();
}

std::vector<std::string> CouplaInTurn::join(UInt64 guid) { return choose(guid, true); }

std::vector<std::string> CouplaInTurn::disconnect(UInt64 guid) { return choose(guid, false); }

std::vector<std::string> CouplaInTurn::save(const std::string& path) {
    m_mainMenu->doSave(QString::fromStdString(path));
    return takeWarnings();
}

std::vector<std::string> CouplaInTurn::load(const std::string& path) {
    m_mainMenu->doLoad(QString::fromStdString(path), false);
    return takeWarnings();
}

}  // namespace tarn_test::studios
