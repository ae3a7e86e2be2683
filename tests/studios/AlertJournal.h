// What the programs told the person on a studio: the journal TARN_ALERT_JOURNAL names, where each program writes
// every alert, warning and note as one line ("<program>[<process id>] <caption>: <text>"), and which of them name
// no cause: a text made only of sentences that say something failed without saying what or why.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarn_test::studios {

// The journal's lines; none when there is no file.
std::vector<std::string> journalLines(const std::string& file);
// The lines whose text, after the caption, is nothing but such sentences.
std::vector<std::string> linesNamingNoCause(const std::vector<std::string>& lines);

// TARN_ALERT_JOURNAL naming a file for as long as it lives.
class AlertJournalScope {
public:
    explicit AlertJournalScope(std::string file) : m_file(std::move(file)) {
        setenv("TARN_ALERT_JOURNAL", m_file.c_str(), 1);
    }
    ~AlertJournalScope() { unsetenv("TARN_ALERT_JOURNAL"); }
    AlertJournalScope(const AlertJournalScope&) = delete;
    AlertJournalScope& operator=(const AlertJournalScope&) = delete;
    const std::string& file() const { return m_file; }

private:
    std::string m_file;
};

// A failure for each alert of the journal that names no cause.
inline void expectEveryAlertNamesACause(const std::string& journal) {
    for (const std::string& line : linesNamingNoCause(journalLines(journal))) {
        ADD_FAILURE() << "an alert names no cause: " << line;
    }
}

}  // namespace tarn_test::studios
