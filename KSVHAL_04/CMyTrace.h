// The trace hook of the KSV classes. They call it on entry to most operations and at their steps; it produces
// no text and nothing depends on it.
#pragma once

class CMyTrace {
public:
    virtual ~CMyTrace() = default;
    static void Trace(const char* file, const char* function, unsigned line, const char* format, ...);
};

#define KSV_TRACE(...) CMyTrace::Trace(__FILE__, __func__, __LINE__, __VA_ARGS__)
