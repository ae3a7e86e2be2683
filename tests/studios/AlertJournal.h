// What the programs told the person on a studio: the journal TARN_ALERT_JOURNAL names, where each program writes
// every alert, warning and note as one line ("<program>[<process id>] <caption>: <text>"), and which of them name
// no cause: a text made only of sentences that say something failed without saying what or why.
#pragma once

#include <string>
#include <vector>

namespace tarn_test::studios {

// The journal's lines; none when there is no file.
std::vector<std::string> journalLines(const std::string& file);
// The lines whose text, after the caption, is nothing but such sentences.
std::vector<std::string> linesNamingNoCause(const std::vector<std::string>& lines);

}  // namespace tarn_test::studios
