// One way to print a trace line: the enabler, halshared and the transporter plug-ins print through TarnTrace,
// so that every line goes the same way to the process's standard output (the C stream stdout). A capture or a
// redirection of descriptor 1, or the service's redirection of stdout to /dev/null, therefore catches all of
// them alike. Lines are buffered as stdout is and not flushed one by one: whoever moves descriptor 1 flushes
// stdout first (gtest's capture, the service and the demo do).
#pragma once

#if defined(__GNUC__)
#define TARN_TRACE_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define TARN_TRACE_FORMAT
#endif

// printf-style; the caller ends the line with "\n".
void TarnTrace(const char* format, ...) TARN_TRACE_FORMAT;

#undef TARN_TRACE_FORMAT
