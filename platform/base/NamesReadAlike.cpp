/*
 * Reduces each name to one comparable form, then compares the bytes. Where a name is not valid
 * UTF-8 or ICU reports an error, that form is the name with only its isolation marks removed.
 */
#include "NamesReadAlike.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "BidiIsolation.h"

namespace platform {

namespace {

bool IsUTF8(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
    // Measuring alone answers that the (absent) buffer overflowed; a byte that starts no character is refused.
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

}  // namespace

std::string NameAsRead(const std::string& utf8) {
    const std::string plain = WithoutIsolation(utf8);
    // ICU's conversion would turn invalid bytes into U+FFFD, so different broken names could come
    // out equal.
    if (!IsUTF8(plain)) return plain;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return plain;
    const icu::UnicodeString composed = composition->normalize(icu::UnicodeString::fromUTF8(plain), status);
    if (U_FAILURE(status)) return plain;
    std::string read;
    composed.toUTF8String(read);
    return read;
}

// Identical bytes need no normalization.
bool NamesReadAlike(const std::string& a, const std::string& b) { return a == b || NameAsRead(a) == NameAsRead(b); }

}  // namespace platform
