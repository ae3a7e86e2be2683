/*
 * Finds elements, attributes and text in a configuration tree that the caller has already parsed.
 * The constructor picks the configuration root out of the document's top-level children, and
 * FindChildElement and GetAttr fall back to that root when they get no element. Element matches go
 * through IsElementNamed, text lookups through FirstChildText, and embedded documents through
 * ParseText. The root is a borrowed reference, so the parsed document must outlive this object.
 */
#include "CExXMLTrees.h"

#include <string>
#include <vector>

#include "CFXMLParser.h"

namespace {

// Takes the caller's name over for the length of one lookup.
class ConsumedName {
public:
    // Holding the name in a local releases it on each return path, early ones included, yet keeps
    // it usable until the lookup ends.
    explicit ConsumedName(CFStringRef name) : m_name(name) {}
    ~ConsumedName() {
        if (m_name != nullptr) CFRelease(m_name);
    }
    // A copy would release the same string a second time.
    ConsumedName(const ConsumedName&) = delete;
    ConsumedName& operator=(const ConsumedName&) = delete;
    CFStringRef Get() const { return m_name; }

private:
    CFStringRef m_name;
};

bool IsElementNamed(CFXMLTreeRef tree, CFStringRef name) {
    CFXMLNodeRef node = CFXMLTreeGetNode(tree);
    // The type is checked before the string because a text or comment node also has a string, its
    // content, which could happen to equal the name.
    return node != nullptr && CFXMLNodeGetTypeCode(node) == kCFXMLNodeTypeElement &&
           CFStringCompare(CFXMLNodeGetString(node), name, 0) == kCFCompareEqualTo;
}

CFStringRef FirstChildText(CFXMLTreeRef element, CFXMLNodeTypeCode type) {
    // A null element gives null here, with no fallback to the root. The string found belongs to
    // the node, so it must not be released and lasts no longer than the tree.
    if (element == nullptr) return nullptr;
    for (CFXMLTreeRef child = CFTreeGetFirstChild(element); child != nullptr; child = CFTreeGetNextSibling(child)) {
        CFXMLNodeRef node = CFXMLTreeGetNode(child);
        if (node != nullptr && CFXMLNodeGetTypeCode(node) == type) return CFXMLNodeGetString(node);
    }
    return nullptr;
}

// Metadata CDATA is itself a small XML document; it is parsed from its UTF-8 text whole, whatever its length.
CFXMLTreeRef ParseText(CFStringRef text) {
    // The maximum size leaves out the terminating null that CFStringGetCString writes, hence the
    // extra byte.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::vector<char> utf8(static_cast<std::size_t>(size));
    if (!CFStringGetCString(text, utf8.data(), size, kCFStringEncodingUTF8)) return nullptr;
    const std::string bytes(utf8.data());
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    if (data == nullptr) return nullptr;
    CFXMLTreeRef tree =
        CFXMLTreeCreateFromData(nullptr, data, nullptr, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion);
    CFRelease(data);
    return tree;
}

}  // namespace

CExXMLTrees::CExXMLTrees(CFXMLTreeRef document) {
    if (document == nullptr) return;
    CFStringRef rootName = CFStringCreateWithCString(nullptr, "TarnConfiguration", kCFStringEncodingMacRoman);
    for (CFXMLTreeRef child = CFTreeGetFirstChild(document); child != nullptr; child = CFTreeGetNextSibling(child)) {
        if (IsElementNamed(child, rootName)) {
            m_root = child;
            break;
        }
    }
    CFRelease(rootName);
    m_documentRoot = m_root;
}

// The name is taken over before any check, so it is released even when there is no root to search.
CFXMLTreeRef CExXMLTrees::FindChildElement(CFXMLTreeRef parent, CFStringRef name, int index) {
    const ConsumedName consumed(name);
    if (parent == nullptr) parent = m_root;
    if (parent == nullptr) return nullptr;
    if (name == nullptr) {
        CFStringRef cdata = FirstChildText(parent, kCFXMLNodeTypeCDATASection);
        return cdata != nullptr ? ParseText(cdata) : nullptr;
    }
    for (CFXMLTreeRef child = CFTreeGetFirstChild(parent); child != nullptr; child = CFTreeGetNextSibling(child)) {
        // The index counts down on matching names alone, since && skips the decrement for other
        // nodes. With index 1 over children A, B, A and the name A, the first A takes it from 1 to
        // 0, B leaves it, and the second A is returned.
        if (IsElementNamed(child, name) && index-- == 0) return child;
    }
    return nullptr;
}

CFXMLTreeRef CExXMLTrees::FindNextSiblingElement(CFXMLTreeRef element, CFStringRef name) {
    const ConsumedName consumed(name);
    if (element == nullptr || name == nullptr) return nullptr;
    for (CFXMLTreeRef sibling = CFTreeGetNextSibling(element); sibling != nullptr;
         sibling = CFTreeGetNextSibling(sibling)) {
        if (IsElementNamed(sibling, name)) return sibling;
    }
    return nullptr;
}

CFStringRef CExXMLTrees::GetAttr(CFXMLTreeRef element, CFStringRef name) {
    const ConsumedName consumed(name);
    if (element == nullptr) element = m_root;
    if (element == nullptr || name == nullptr) return nullptr;
    CFXMLNodeRef node = CFXMLTreeGetNode(element);
    // The info pointer's type depends on the node's type, so the cast below holds for element
    // nodes alone.
    if (node == nullptr || CFXMLNodeGetTypeCode(node) != kCFXMLNodeTypeElement) return nullptr;
    const auto* info = static_cast<const CFXMLElementInfo*>(CFXMLNodeGetInfoPtr(node));
    if (info == nullptr || info->attributes == nullptr) return nullptr;
    // The value is borrowed from the element's attribute dictionary, so releasing the name on
    // return does not affect it.
    return static_cast<CFStringRef>(CFDictionaryGetValue(info->attributes, name));
}

CFStringRef CExXMLTrees::GetCDATA(CFXMLTreeRef element) { return FirstChildText(element, kCFXMLNodeTypeCDATASection); }

CFStringRef CExXMLTrees::OneCharDataEle(CFXMLTreeRef element) { return FirstChildText(element, kCFXMLNodeTypeText); }
