// UUID texts of the model: lower-case, in the usual 8-4-4-4-12 grouping, enclosed in braces.
#include <cctype>

#include "CFString.h"
#include "CFUUID.h"
#include "TarnAppMgr.h"

void CTarnAppMgr::CreateNewUUID(char* buffer) {
    if (buffer == nullptr) return;
    char text[kTarnTextSize] = {0};
    CFUUIDRef uuid = CFUUIDCreate(nullptr);
    CFStringRef string = CFUUIDCreateString(nullptr, uuid);
    CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(string);
    CFRelease(uuid);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The 36 characters and the braces fit the 39 bytes every caller's buffer has at least.
    TarnFormatText(buffer, kUUIDTextSize, "{%s}", text);
}

char* CTarnAppMgr::NewUUIDText() {
    char* text = DupXMLstr(nullptr);
    CreateNewUUID(text);
    return text;
}

// The destination is a 256-byte model text: the source is cut so that both braces still fit.
void CTarnAppMgr::CopyUUIDAttachBraces(char* dst, const char* src) {
    if (dst == nullptr) return;
    TarnFormatText(dst, kTarnTextSize, "{%.*s}", static_cast<int>(kTarnTextSize - 3), src != nullptr ? src : "");
}
