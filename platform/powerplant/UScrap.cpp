#include "UScrap.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>

#include "PPTypes.h"

bool UScrap::HasData(OSType type) { return type == FOUR_CHAR_CODE("TEXT") && !GetText().empty(); }

std::string UScrap::GetText() {
    if (QGuiApplication::instance() == nullptr) {
        return {};
    }
    // Characters past Latin-1 have no single byte here; they arrive as '?' and a field's rules reject them.
    return QGuiApplication::clipboard()->text().toLatin1().toStdString();
}

void UScrap::SetText(const std::string& text) {
    if (QGuiApplication::instance() != nullptr) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
}

SInt32 UScrap::GetData(OSType type, Handle data) {
    if (type != FOUR_CHAR_CODE("TEXT")) {
        return 0;
    }
    const std::string text = GetText();
    const auto size = static_cast<SInt32>(text.size());
    if (data != nullptr) {
        SetHandleSize(data, size);
        if (GetHandleSize(data) != size) {
            return 0;
        }
        if (size > 0) {
            std::memcpy(*data, text.data(), text.size());
        }
    }
    return size;
}
