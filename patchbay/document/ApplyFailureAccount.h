// What a failed load tells the person, in three places, none of which cuts a word:
// - the alert's message: what failed, what could not be put back (each device by the name its box shows, as many
//   whole names as fit, with a line counting the rest) and, on its last line, what the network holds;
// - the explanation below it: the causes in full, each a paragraph shown whole or not at all: the enabler's words
//   that did not fit the message, each device left out with its GUID and why, the devices the bus shows still
//   sending or not answering, the streams of other programs the load stopped;
// - the file "applyfailure.txt" in the hand-off folder, which keeps all of it, every name and cause; where the
//   explanation could not hold every paragraph, its last line says so.
#pragma once

#include <string>
#include <vector>

struct HandOffFolder;

struct AccountPart {
    std::string heading;             // in the message, always
    std::vector<std::string> names;  // below it in the message: as many whole as fit, the rest counted
    std::string words;               // below them in the message where the whole message holds them, else explained
    std::vector<std::string> causes;  // in the explanation, a line each, as one paragraph
};

struct FailureAccount {
    // The message's parts in order; the last one's heading is the line that always shows last.
    std::vector<AccountPart> parts;
    // Paragraphs of the explanation after the parts' causes, in order.
    std::vector<std::string> below;
};

struct AccountShown {
    std::string message;
    std::string explanation;
};

// The account's text in full, every part's names, words and causes, a line each ("\n" between them), as the file
// keeps it.
std::string WholeAccount(const FailureAccount& account);
// The alert's message and explanation; `fileKept`: the whole account is in the file, which the explanation names
// where it leaves a paragraph out.
AccountShown ShowAccount(const FailureAccount& account, bool fileKept);
// Writes the whole account to the hand-off folder's "applyfailure.txt", replacing its text once all of it is written;
// whether it was.
bool KeepAccount(const HandOffFolder& folder, const FailureAccount& account);
