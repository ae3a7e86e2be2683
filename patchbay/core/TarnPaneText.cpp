#include "TarnPaneText.h"

#include "CFString.h"
#include "LPane.h"
#include "TarnText.h"

void TarnSetPaneText(LPane& pane, const std::string& text) {
    CFStringRef descriptor = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (descriptor == nullptr) descriptor = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    pane.SetCFDescriptor(descriptor);
    CFRelease(descriptor);
}

std::string TarnPaneText(const LPane& pane) {
    CFStringRef descriptor = pane.CopyCFDescriptor();
    if (descriptor == nullptr) return {};
    std::string text = TarnUTF8Of(descriptor);
    CFRelease(descriptor);
    return text;
}
