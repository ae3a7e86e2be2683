/*
 * Passes text to and from the Qt clipboard, asking it afresh on each call and keeping no copy. The
 * byte calls convert through Mac Roman, the UTF-16 ones do not. Without a QGuiApplication, reads
 * come back empty and writes do nothing.
 */
#include "UScrap.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>

#include "PPTypes.h"
#include "detail/MacRomanText.h"

bool UScrap::HasData(OSType type) { return type == FOUR_CHAR_CODE("TEXT") && !GetText().empty(); }

std::string UScrap::GetText() {
    if (QGuiApplication::instance() == nullptr) {
        return {};
    }
    // Characters Mac Roman cannot hold arrive as '?'.
    return detail::ToMacRoman(QGuiApplication::clipboard()->text());
}

void UScrap::SetText(const std::string& text) {
    if (QGuiApplication::instance() != nullptr) {
        QGuiApplication::clipboard()->setText(detail::FromMacRoman(text));
    }
}

std::u16string UScrap::GetUnicodeText() {
    if (QGuiApplication::instance() == nullptr) {
        return {};
    }
    return QGuiApplication::clipboard()->text().toStdU16String();
}

void UScrap::SetUnicodeText(const std::u16string& text) {
    if (QGuiApplication::instance() != nullptr) {
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
    }
}

SInt32 UScrap::GetData(OSType type, Handle data) {
    if (type != FOUR_CHAR_CODE("TEXT")) {
        return 0;
    }
    const std::string text = GetText();
    const auto size = static_cast<SInt32>(text.size());
    // A null handle is allowed: the caller then gets just the byte count.
    if (data != nullptr) {
        SetHandleSize(data, size);
        // A failed resize is noticed by the handle's size; copying anyway could run past its end.
        if (GetHandleSize(data) != size) {
            return 0;
        }
        if (size > 0) {
            // No closing NUL is added: "abc" makes a handle of 3 bytes.
            std::memcpy(*data, text.data(), text.size());
        }
    }
    return size;
}
