/*
 * Builds the notice window and derives its title through a chain: the property list's
 * APPCONFIG_PATH names an XML file, whose last "Version" text becomes a number that picks one of
 * two titles. The constructor fetches the check box, swaps the icon placeholder for a real icon,
 * then sets the title, and disposes the window if a step throws. A title that cannot be worked out
 * is no error: the window then shows the manager's title or keeps the one from its definition.
 */
#include "CTarnCMDeterWindow.h"

#include <optional>

#include "CFPropertyList.h"
#include "CFURL.h"
#include "CFXMLParser.h"
#include "CTarnCMDocCtrl.h"
#include "DialogNib.h"
#include "HostPath.h"
#include "ObjectText.h"
#include "TarnCFStringText.h"

namespace {

constexpr const char* kOmnexTitle = "Velmor Omnex Driver";
constexpr const char* kManagerTitle = "Tarn Connection Manager";
// Compared with versionNumber's result, so "1.0.0" matches, and so does a bare "1", whose absent
// positions count 0.
constexpr int kOmnexVersion = 100;

// Every "Version" element of the tree, every text child of it, in document order; the last one counts.
void findVersions(CFXMLTreeRef tree, std::optional<int>& version) {
    // The name is tested on the parent and the text on its children, because the tree keeps an
    // element's text as child nodes.
    CFXMLNodeRef node = CFXMLTreeGetNode(tree);
    const bool isVersion = node != nullptr && CFXMLNodeGetTypeCode(node) == kCFXMLNodeTypeElement &&
                           TarnUTF8Of(CFXMLNodeGetString(node)) == "Version";
    for (CFIndex i = 0; i < CFTreeGetChildCount(tree); ++i) {
        CFXMLTreeRef child = CFTreeGetChildAtIndex(tree, i);
        CFXMLNodeRef childNode = CFXMLTreeGetNode(child);
        if (isVersion && childNode != nullptr && CFXMLNodeGetTypeCode(childNode) == kCFXMLNodeTypeText) {
            version = versionNumber(TarnUTF8Of(CFXMLNodeGetString(childNode)));
        }
        // Each later hit overwrites the earlier one during this descent, which is how the last
        // version wins.
        findVersions(child, version);
    }
}

}  // namespace

int versionNumber(const std::string& text) {
    auto digit = [&text](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : 0;
    };
    // The positions are fixed and the separators are not looked at: "1.4.2" gives 100 + 40 + 2 =
    // 142.
    return 100 * digit(0) + 10 * digit(2) + digit(4);
}

CTarnCMDeterWindow::CTarnCMDeterWindow(IBNibRef nib, CFStringRef name) : m_window(createDialogWindow(nib, name)) {
    try {
        m_checkBox = dialogControl(m_window, kCheckBoxID);
        showApplicationIcon();
        SetWindowTitle();
        HIWindowChangeClass(m_window, kUtilityWindowClass);
    } catch (...) {
        DisposeWindow(m_window);
        throw;
    }
}

CTarnCMDeterWindow::~CTarnCMDeterWindow() {
    DisposeWindow(m_window);
}

void CTarnCMDeterWindow::showApplicationIcon() {
    ControlRef place = dialogControl(m_window, kIconID);
    Rect bounds{};
    // The placeholder serves only for its bounds, which have to be read before it is disposed.
    GetControlBounds(place, &bounds);
    DisposeControl(place);
    // The application's own icon, found by its signature; without one the place stays empty.
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFTypeRef signature =
        bundle != nullptr ? CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleSignature")) : nullptr;
    const bool isText = signature != nullptr && CFGetTypeID(signature) == CFStringGetTypeID();
    const std::string creator = isText ? TarnUTF8Of(static_cast<CFStringRef>(signature)) : std::string();
    if (creator.size() != 4) return;
    OSType code = 0;
    // The first character ends up in the highest byte, so "ABCD" gives 0x41424344. The cast keeps
    // a byte above 0x7F from being sign-extended over the others.
    for (char c : creator) code = (code << 8) | static_cast<unsigned char>(c);
    IconRef icon = nullptr;
    if (GetIconRef(kOnSystemDisk, code, kGenericApplicationIcon, &icon) != noErr) return;
    ControlButtonContentInfo content{};
    content.contentType = kControlContentIconRef;
    content.u.iconRef = icon;
    ControlRef control = nullptr;
    if (CreateIconControl(m_window, &bounds, &content, true, &control) == noErr) {
        // The new control takes over the placeholder's ID, so a lookup by kIconID finds the icon.
        const ControlID id{kIconID, 0};
        SetControlID(control, &id);
    }
    ReleaseIconRef(icon);
}

void CTarnCMDeterWindow::SetWindowTitle() {
    CTarnCMDocCtrl reader;
    CFPropertyListRef list = nullptr;
    if (!reader.LoadDeviceListTable(CFSTR("TarnManager"), CFSTR("plist"), &list) || list == nullptr ||
        CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        // The reader can answer true with a null list, and a list of another type still has to be
        // released.
        if (list != nullptr) CFRelease(list);
        SetWindowTitleWithCFString(m_window, CFSTR("Tarn Connection Manager"));
        return;
    }
    const std::optional<std::string> path =
        objectText(CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("APPCONFIG_PATH")), 1024);
    // The path is a std::string of its own by now, so it outlives the list.
    CFRelease(list);
    if (!path) return;  // no key: the definition's title stays
    const std::string host = platform::HostFilePath(*path);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(host.c_str()),
                                                           static_cast<CFIndex>(host.size()), false);
    if (url == nullptr) return;
    CFXMLTreeRef tree = CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, 1);
    CFRelease(url);
    if (tree == nullptr) return;  // no file or no tree: the definition's title stays
    std::optional<int> version;
    findVersions(tree, version);
    CFRelease(tree);
    // A file without a version leaves the number as it was, 0 at first, which selects the
    // manager's title.
    m_version = version.value_or(m_version);
    const char* title = m_version == kOmnexVersion ? kOmnexTitle : kManagerTitle;
    CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(m_window, text);
    CFRelease(text);
}

int CTarnCMDeterWindow::GetCheckBoxValue() const {
    return GetControl32BitValue(m_checkBox) != 0 ? 1 : 0;
}
