/*
 * Keeps a list of items, validates them and runs the action of the chosen one. popUp turns the
 * items into the choices of one question and passes the answered index to
 * performActionForItemAtIndex, which validates again before it runs anything. Removed items move
 * to a second list instead of being destroyed.
 */
#include "NSMenu.h"

#include <algorithm>

#include "Answerer.h"

NSMenuItem::NSMenuItem(std::string title, Action action) : m_title(std::move(title)), m_action(std::move(action)) {}

std::unique_ptr<NSMenuItem> NSMenuItem::separatorItem() {
    auto item = std::make_unique<NSMenuItem>(std::string());
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

void NSMenuItem::perform() {
    if (m_action) m_action(this);
}

namespace {

// A Carbon menu of that title (a Pascal string holds at most 255 bytes).
MenuRef newCarbonMenu(const std::string& title) {
    // Byte 0 holds the length and the text starts at byte 1, so a 300-byte title is cut to 255 and
    // fills the buffer exactly.
    Str255 pascal;
    const std::size_t length = std::min<std::size_t>(title.size(), 255);
    pascal[0] = static_cast<unsigned char>(length);
    std::copy_n(title.data(), length, pascal + 1);
    return NewMenu(0, pascal);
}

}  // namespace

// The Carbon menu is made from m_title, not from the moved-from parameter; this relies on m_title
// being declared first.
NSMenu::NSMenu(std::string title) : m_title(std::move(title)), m_carbonMenu(newCarbonMenu(m_title)) {}

NSMenu::~NSMenu() { DisposeMenu(m_carbonMenu); }

NSMenuItem* NSMenu::addItem(std::unique_ptr<NSMenuItem> item) { return insertItem(std::move(item), numberOfItems()); }

NSMenuItem* NSMenu::insertItem(std::unique_ptr<NSMenuItem> item, int index) {
    // With three items, index 9 appends and index -2 inserts at the front.
    index = std::clamp(index, 0, numberOfItems());
    NSMenuItem* raw = item.get();
    m_items.insert(m_items.begin() + index, std::move(item));
    return raw;
}

void NSMenu::removeItem(NSMenuItem* item) {
    auto found = std::find_if(m_items.begin(), m_items.end(), [item](const auto& held) { return held.get() == item; });
    if (found == m_items.end()) return;
    // Ownership moves out before the erase, which then only removes an emptied slot.
    m_removed.push_back(std::move(*found));
    m_items.erase(found);
}

NSMenuItem* NSMenu::itemAtIndex(int index) const {
    return index >= 0 && index < numberOfItems() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

int NSMenu::indexOfItem(const NSMenuItem* item) const {
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_items[static_cast<std::size_t>(i)].get() == item) return i;
    return -1;
}

NSMenuItem* NSMenu::itemWithTitle(const std::string& title) const {
    for (const auto& item : m_items)
        if (!item->isSeparatorItem() && item->title() == title) return item.get();
    return nullptr;
}

void NSMenu::update() {
    if (!m_autoenables) return;
    for (const auto& item : m_items) {
        if (item->isSeparatorItem()) continue;
        // An item without an action is disabled without asking its target; one with an action but
        // no target is enabled.
        const bool enabled = item->hasAction() && (item->target() == nullptr || item->target()->validateMenuItem(item.get()));
        item->setEnabled(enabled);
    }
}

bool NSMenu::performActionForItemAtIndex(int index) {
    // Comes before the enabled test so that the test sees a fresh answer. With autoenabling off,
    // the flag from setEnabled stands.
    update();
    NSMenuItem* item = itemAtIndex(index);
    if (item == nullptr || item->isSeparatorItem() || !item->isEnabled()) return false;
    item->perform();
    return true;
}

bool NSMenu::popUp(int x, int y) {
    // Created before update, so that cancelled() also covers the validation.
    const TarnMenuTracking tracking(m_carbonMenu);
    update();
    if (tracking.cancelled()) return false;  // closed while it was being validated: never shown
    platform::Question question;
    question.kind = platform::QuestionKind::Menu;
    question.caption = m_title;
    question.x = x;
    question.y = y;
    // Separators become choices too, which keeps each choice's index equal to the item's index in
    // m_items.
    for (const auto& item : m_items) {
        question.choices.push_back(platform::Choice{item->title(), item->isEnabled(), item->state() == NSOnState,
                                                    item->isSeparatorItem()});
    }
    question.menu = m_carbonMenu;
    const platform::Answer answer = platform::Ask(question);
    // A cancel wins even when a choice came back.
    if (tracking.cancelled() || answer.choice < 0) return false;
    return performActionForItemAtIndex(answer.choice);
}
