/*
 * Carries UTF-8 text into and out of a pane's descriptor, releasing the string reference it holds
 * each time.
 */
#include "TarnPaneText.h"

#include "CFString.h"
#include "LPane.h"
#include "TarnText.h"

void TarnSetPaneText(LPane& pane, const std::string& text) {
    CFStringRef descriptor = TarnCFStringCreateWithText(text);
    pane.SetCFDescriptor(descriptor);
    CFRelease(descriptor);
}

std::string TarnPaneText(const LPane& pane) {
    CFStringRef descriptor = pane.CopyCFDescriptor();
    // A pane without a descriptor reads as empty text.
    if (descriptor == nullptr) return {};
    std::string text = TarnUTF8Of(descriptor);
    CFRelease(descriptor);
    return text;
}
