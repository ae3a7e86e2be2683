#include "TarnAlertLists.h"

#include <cstddef>

#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"

namespace {

// The last line of a list the alert cannot hold whole: the rest not shown, or named below, in the explanation.
std::string MoreLine(std::size_t count, bool below) {
    std::string text =
        TarnMessageText(below ? patchbay_messages::kMoreNamedBelow : patchbay_messages::kMoreNotShown);
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

// The lists with the first shown[i] items of list i, and a line counting the rest of each (named below where
// below[i]).
std::string Compose(const std::vector<TarnAlertList>& lists, const std::vector<std::size_t>& shown,
                    const std::vector<bool>& below) {
    std::string text;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!text.empty()) text += '\r';
        text += lists[i].heading;
        for (std::size_t k = 0; k < shown[i]; ++k) text += '\r' + lists[i].items[k];
        if (shown[i] < lists[i].items.size()) text += '\r' + MoreLine(lists[i].items.size() - shown[i], below[i]);
    }
    return text;
}

bool Fits(const std::string& text) { return TarnAlertLength(text) <= kTarnAlertCharacters; }

// How many of each list's items an alert shows: all where the whole text fits; else item by item, in order, while the
// alert still holds them with the count of the rest, a list whose next item does not fit showing no later one, so
// that what is left out is the end of each list.
std::vector<std::size_t> ShownCounts(const std::vector<TarnAlertList>& lists) {
    std::vector<std::size_t> shown;
    for (const TarnAlertList& list : lists) shown.push_back(list.items.size());
    const std::vector<bool> below(lists.size(), false);
    if (Fits(Compose(lists, shown, below))) return shown;
    shown.assign(lists.size(), 0);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        while (shown[i] < lists[i].items.size()) {
            ++shown[i];
            if (!Fits(Compose(lists, shown, below))) {
                --shown[i];
                break;
            }
        }
    }
    return shown;
}

}  // namespace

std::string TarnAlertListsText(const std::vector<TarnAlertList>& lists) {
    return Compose(lists, ShownCounts(lists), std::vector<bool>(lists.size(), false));
}

TarnAlertText TarnAlertListsExplained(const std::vector<TarnAlertList>& lists) {
    const std::vector<std::size_t> shown = ShownCounts(lists);
    // What the message left out, each list under its own heading, as an alert holds it.
    std::vector<TarnAlertList> rest;
    std::vector<std::size_t> restOf;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (shown[i] == lists[i].items.size()) continue;
        rest.push_back({lists[i].heading, {lists[i].items.begin() + static_cast<std::ptrdiff_t>(shown[i]),
                                           lists[i].items.end()}});
        restOf.push_back(i);
    }
    const std::vector<std::size_t> shownBelow = ShownCounts(rest);
    // A list whose left-out items the explanation names, some at least, says so; the message's line counting them is
    // no longer than the one that says they are not shown, so the message holds what it held.
    std::vector<bool> below(lists.size(), false);
    for (std::size_t r = 0; r < rest.size(); ++r) below[restOf[r]] = shownBelow[r] > 0;
    TarnAlertText text;
    text.message = Compose(lists, shown, below);
    if (!rest.empty()) text.explanation = Compose(rest, shownBelow, std::vector<bool>(rest.size(), false));
    return text;
}

std::string TarnAlertListText(short message, const std::vector<std::string>& items) {
    return TarnAlertListsText({{TarnMessageText(message), items}});
}
