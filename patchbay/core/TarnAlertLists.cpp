#include "TarnAlertLists.h"

#include <cstddef>

#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"

namespace {

// The last line of a list the alert cannot hold whole.
std::string MoreLine(std::size_t count) {
    std::string text = TarnMessageText(patchbay_messages::kMoreNotShown);
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

// The lists with the first shown[i] items of list i, and a line counting the rest of each.
std::string Compose(const std::vector<TarnAlertList>& lists, const std::vector<std::size_t>& shown) {
    std::string text;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!text.empty()) text += '\r';
        text += lists[i].heading;
        for (std::size_t k = 0; k < shown[i]; ++k) text += '\r' + lists[i].items[k];
        if (shown[i] < lists[i].items.size()) text += '\r' + MoreLine(lists[i].items.size() - shown[i]);
    }
    return text;
}

bool Fits(const std::string& text) { return TarnAlertLength(text) <= kTarnAlertCharacters; }

}  // namespace

std::string TarnAlertListsText(const std::vector<TarnAlertList>& lists) {
    std::vector<std::size_t> shown;
    for (const TarnAlertList& list : lists) shown.push_back(list.items.size());
    const std::string whole = Compose(lists, shown);
    if (Fits(whole)) return whole;
    // Item by item, in order, while the alert still holds them with the count of the rest; a list whose next item
    // does not fit shows no later one, so that what is left out is the end of each list.
    shown.assign(lists.size(), 0);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        while (shown[i] < lists[i].items.size()) {
            ++shown[i];
            if (!Fits(Compose(lists, shown))) {
                --shown[i];
                break;
            }
        }
    }
    return Compose(lists, shown);
}

std::string TarnAlertListText(short message, const std::vector<std::string>& items) {
    return TarnAlertListsText({{TarnMessageText(message), items}});
}
