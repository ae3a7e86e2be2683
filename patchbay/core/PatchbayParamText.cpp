/*
 * Rewrites captions in place: the Pascal text becomes UTF-8 for the substitution, loses its
 * leading returns and goes back as Mac Roman.
 */
#include "PatchbayParamText.h"

#include <string>

#include "Alerts.h"
#include "CFString.h"
#include "LCaption.h"
#include "LView.h"

void FillParamTexts(LView* view) {
    for (LPane* pane : view->GetSubPanes()) {
        auto* text = dynamic_cast<LCaption*>(pane);
        if (text == nullptr) continue;
        Str255 descriptor = {0};
        text->GetDescriptor(descriptor);
        std::string filled = TarnParamTextSubstitute(TarnUtf8FromPascal(descriptor));
        const std::size_t start = filled.find_first_not_of('\r');
        filled.erase(0, start == std::string::npos ? filled.size() : start);
        Str255 out = {0};
        if (CFStringRef s = CFStringCreateWithCString(nullptr, filled.c_str(), kCFStringEncodingUTF8)) {
            // A text that cannot be converted or exceeds 255 bytes leaves the caption empty.
            if (!CFStringGetPascalString(s, out, sizeof out, kCFStringEncodingMacRoman)) out[0] = 0;
            CFRelease(s);
        }
        text->SetDescriptor(out);
    }
}
