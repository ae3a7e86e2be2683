// The demo's report on the console: flushed step by step, so that whatever fails later (a crash included)
// leaves the report up to there, and the first write that failed remembered, so the end can say why.
#pragma once

#include <cstdio>

namespace demo {

// Writes out what the report holds so far; false when a write failed, now or before.
bool flushReport(std::FILE* out);
// The errno of the first failed write of the report; 0 while none failed.
int reportWriteError();

}  // namespace demo
