/*
 * Converts a name record between the device's 36-byte image, its fields in memory and a
 * std::string; reading the text stops at a zero byte while writing goes by the length byte, so the
 * two must agree for a record to keep its text.
 */
#include "KSV_STRING32.h"

#include <algorithm>
#include <cstring>

#include "Characters.h"
#include "KSVRegisterRecords.h"

KSV_STRING32& KSV_STRING32::operator=(const UInt8* image) {
    header = QuadletFromBusBytes(image);
    length = image[4];
    std::memcpy(text, image + 5, kTextBytes);
    return *this;
}

KSV_STRING32 KSV_STRING32::FromText(const std::string& value) {
    KSV_STRING32 record;
    // A name cut inside a character would come back from the device damaged.
    const std::string kept = platform::WholeCharactersWithin(value, kTextBytes);
    record.length = static_cast<UInt8>(kept.size());
    std::memcpy(record.text, kept.data(), kept.size());
    return record;
}

std::string KSV_STRING32::GetString() const {
    const char* end = std::find(text, text + kTextBytes, '\0');
    return std::string(text, end);
}

void KSV_STRING32::PackImage(UInt8* image) const {
    std::memset(image, 0, kImageBytes);
    QuadletToBusBytes(header, image);
    // A length byte taken from a device image can be as high as 255; 200, say, becomes 31 here,
    // which keeps the copy inside both text and the image.
    const UInt8 count = std::min<UInt8>(length, static_cast<UInt8>(kTextBytes));
    image[4] = count;
    std::memcpy(image + 5, text, count);
}
