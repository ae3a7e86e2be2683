#include "ApplyFailureAccount.h"

#include "BidiIsolation.h"
#include "ExchangeMessages.h"
#include "HandOffFolder.h"
#include "SafeSave.h"
#include "TarnAlertLists.h"
#include "TarnMessageBox.h"

using namespace exchange_messages;

namespace {

// The file in the hand-off folder that keeps the whole account of the last load that failed.
constexpr const char* kAccountFileName = "applyfailure.txt";

// The message's lists: each part's heading and names, and its words where `withWords` says so.
std::vector<TarnAlertList> ListsOf(const FailureAccount& account, const std::vector<bool>& withWords) {
    std::vector<TarnAlertList> lists;
    for (std::size_t i = 0; i < account.parts.size(); ++i) {
        const AccountPart& part = account.parts[i];
        TarnAlertList list{part.heading, part.names};
        if (withWords[i] && !part.words.empty()) list.items.push_back(part.words);
        lists.push_back(list);
    }
    return lists;
}

// Whether the text shows the line as one of its own.
bool ShowsLine(const std::string& text, const std::string& line) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, line) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string Joined(const std::vector<std::string>& lines, const char* between) {
    std::string text;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (!text.empty()) text += between;
        text += line;
    }
    return text;
}

// The lists as one text with every item, whether or not an alert holds it.
std::string Complete(const std::vector<TarnAlertList>& lists) {
    std::vector<std::string> lines;
    for (const TarnAlertList& list : lists) {
        lines.push_back(list.heading);
        lines.insert(lines.end(), list.items.begin(), list.items.end());
    }
    return Joined(lines, "\r");
}

bool Fits(const std::string& text) { return TarnAlertLength(text) <= kTarnAlertCharacters; }

// The paragraphs that fit whole in `room` characters, in order, each after a line break; those that do not are left.
std::string FittedParagraphs(const std::vector<std::string>& paragraphs, std::size_t room, bool& leftOut) {
    std::string text;
    for (const std::string& paragraph : paragraphs) {
        const std::string longer = text.empty() ? paragraph : text + "\r" + paragraph;
        if (TarnAlertLength(longer) <= room) {
            text = longer;
        } else {
            leftOut = true;
        }
    }
    return text;
}

}  // namespace

std::string WholeAccount(const FailureAccount& account) {
    std::vector<std::string> lines;
    for (const AccountPart& part : account.parts) {
        lines.push_back(part.heading);
        lines.insert(lines.end(), part.names.begin(), part.names.end());
        lines.push_back(part.words);
    }
    for (const AccountPart& part : account.parts) lines.insert(lines.end(), part.causes.begin(), part.causes.end());
    lines.insert(lines.end(), account.below.begin(), account.below.end());
    return Joined(lines, "\n") + "\n";
}

AccountShown ShowAccount(const FailureAccount& account, bool fileKept) {
    AccountShown shown;
    // Each part's words, in order, join the message where it holds them whole with every name and the words before
    // them; the others are explained.
    std::vector<bool> withWords(account.parts.size(), false);
    for (std::size_t i = 0; i < account.parts.size(); ++i) {
        withWords[i] = true;
        withWords[i] = Fits(Complete(ListsOf(account, withWords)));
    }
    shown.message = TarnAlertListsText(ListsOf(account, withWords));

    // Below, what the message does not show: words it could not hold, names it counted instead of showing (unless
    // the part's causes name every one), then every part's causes and the paragraphs after them.
    std::vector<std::string> paragraphs;
    for (std::size_t i = 0; i < account.parts.size(); ++i) {
        const AccountPart& part = account.parts[i];
        if (!withWords[i]) paragraphs.push_back(part.words);
        if (!part.causes.empty()) continue;
        std::vector<std::string> unshown;
        for (const std::string& name : part.names) {
            if (!ShowsLine(shown.message, name)) unshown.push_back(name);
        }
        paragraphs.push_back(Joined(unshown, "\r"));
    }
    for (const AccountPart& part : account.parts) paragraphs.push_back(Joined(part.causes, "\r"));
    paragraphs.insert(paragraphs.end(), account.below.begin(), account.below.end());
    std::erase_if(paragraphs, [](const std::string& paragraph) { return paragraph.empty(); });

    bool leftOut = false;
    shown.explanation = FittedParagraphs(paragraphs, kTarnAlertCharacters, leftOut);
    if (!leftOut || !fileKept) return shown;
    // The file holds what the explanation leaves out: room for the line that says so.
    const std::string pointer = TarnMessageText(kWholeAccountInFile);
    const std::size_t used = TarnAlertLength(pointer) + 1;
    shown.explanation = FittedParagraphs(paragraphs, kTarnAlertCharacters > used ? kTarnAlertCharacters - used : 0,
                                         leftOut);
    shown.explanation += (shown.explanation.empty() ? "" : "\r") + pointer;
    return shown;
}

bool KeepAccount(const HandOffFolder& folder, const FailureAccount& account) {
    FSSpec fileSpec{};
    if (MakeHandOffFile(folder, kAccountFileName, fileSpec) != noErr) return false;
    const std::string path = HandOffPath(fileSpec);
    if (path.empty()) return false;
    // A file keeps names byte for byte: the marks that isolate them in a line on the screen stay out of it.
    platform::SafeSave save(path);
    return save.Begin() == 0 && save.Write(platform::WithoutIsolation(WholeAccount(account))) == 0 &&
           save.Commit() == 0;
}
