// Internal to the IOKit stand-in: the daemon's answers about its registry, kept while its shared count of changes
// (RemoteLink::registryChanges) stands still. Walking the registry asks the same few things again and again (an
// entry's class chain for each conformsTo, its node, its children), and the answers change only with the
// registry, so a program asks each once between two changes.
//
// An answer is kept under the count read before it was asked for: a change made while it was on its way moves
// the count past that, so the answer is dropped at the next look. Without a shared count nothing is kept.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "MacTypes.h"

namespace iokitsim {

template <class Key, class Value>
class KeptAnswers {
public:
    // The answer kept for key while `count` is the count it was kept under; else ask() (none: the daemon did not
    // answer, and nothing is kept), kept under `count`.
    template <class Ask>
    std::optional<Value> get(std::optional<UInt64> count, const Key& key, Ask&& ask) {
        if (count) {
            std::lock_guard lock(m_mutex);
            if (*count == m_count) {
                const auto kept = m_answers.find(key);
                if (kept != m_answers.end()) return kept->second;
            }
        }
        std::optional<Value> answer = ask();
        if (count && answer) {
            std::lock_guard lock(m_mutex);
            if (*count > m_count || m_answers.empty()) {
                m_answers.clear();
                m_count = *count;
            }
            if (*count == m_count) m_answers.insert_or_assign(key, *answer);
        }
        return answer;
    }

private:
    std::mutex m_mutex;
    UInt64 m_count = 0;  // the count the kept answers were taken at
    std::map<Key, Value> m_answers;
};

}  // namespace iokitsim
