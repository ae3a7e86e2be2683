// Internal to the CoreFoundation stand-in: the string object and conversions to Qt and std strings.
#pragma once

#include <QString>
#include <string>

#include "CFRuntime.h"
#include "CFString.h"

struct __CFString : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kStringTypeID;
    explicit __CFString(QString t) : text(std::move(t)) {}
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override {
        return text == static_cast<const __CFString&>(other).text;
    }
    QString text;  // changed only through a CFMutableStringRef
};

namespace cfsim {

// A new string (retain count 1).
CFStringRef createString(const QString& text);
// The text of a string; empty for null or for an object that is not a string.
QString text(CFStringRef string);
// A string's characters as bytes of an encoding, whole, each character the encoding lacks as the loss byte (with 0,
// the text ends before the first such character); empty for null.
std::string bytesOf(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte);

}  // namespace cfsim
