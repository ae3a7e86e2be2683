// The journal of what a program put before the person, for runs of the real programs (see Answerer.h).
#pragma once

#include <string>

namespace platform::detail {

// Appends "<program>[<process id>] <caption>: <text>" to the file TARN_ALERT_JOURNAL names; nothing without it.
void journal(const std::string& caption, const std::string& text);

}  // namespace platform::detail
