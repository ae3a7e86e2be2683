#include "UScrap.h"

#include <QClipboard>
#include <QGuiApplication>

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
