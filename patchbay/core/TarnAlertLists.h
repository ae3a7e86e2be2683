// Alerts that list things (devices, connections): a heading, then each item on a line of its own. An alert holds
// kTarnAlertCharacters characters; where a whole list does not fit, the alert shows as many whole items as fit, in
// their order, and below them a line saying how many more there are, never part of an item.
#pragma once

#include <string>
#include <vector>

struct TarnAlertList {
    std::string heading;
    std::vector<std::string> items;
};

// The lists, one after the other, as one alert's text (UTF-8, as TarnMessageBox takes it); every heading shows.
std::string TarnAlertListsText(const std::vector<TarnAlertList>& lists);
// One list: the message of the patchbay's message list as its heading.
std::string TarnAlertListText(short message, const std::vector<std::string>& items);

// An alert's message and the explanation below it (TarnMessageBox), which holds as many characters again.
struct TarnAlertText {
    std::string message;
    std::string explanation;  // empty: none
};
// The lists as TarnAlertListsText gives the message, and an explanation that names what the message counted instead
// of showing: each such list's heading and its items left out, as many whole as the explanation holds and a line
// counting any still left. The message's line counting a list's items left out says they are named below, where the
// explanation names one or more of them.
TarnAlertText TarnAlertListsExplained(const std::vector<TarnAlertList>& lists);
