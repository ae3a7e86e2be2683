/*
 * Reads a preset file into the public members of CTarnCMDoc. The constructor only stores the path;
 * LoadDeviceListTable parses the file into an XML tree, walks all its elements and copies the
 * wanted attributes out before the tree is released. Until that call succeeds the target list is
 * empty and the rate is 0.
 */
#include "CTarnCMDoc.h"

#include "CFURL.h"
#include "CFXMLNode.h"
#include "CFXMLParser.h"
#include "ObjectText.h"

namespace {

// The parsed file, or null. The path is the file system's bytes, as it holds them.
CFXMLTreeRef parse(const std::string& path) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), false);
    if (url == nullptr) return nullptr;
    CFXMLTreeRef tree = CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion);
    CFRelease(url);
    return tree;
}

std::string attribute(const CFXMLElementInfo* info, CFStringRef name) {
    // An attribute that yields no text becomes an empty string.
    return objectText(CFDictionaryGetValue(info->attributes, name)).value_or(std::string());
}

}  // namespace

CTarnCMDoc::CTarnCMDoc(const std::string& path) : m_path(path) {}

bool CTarnCMDoc::LoadDeviceListTable() {
    CFXMLTreeRef tree = parse(m_path);
    if (tree == nullptr) return false;
    // Depth first: each element child is read, then its own children.
    auto walk = [this](auto& self, CFXMLTreeRef parent) -> void {
        const CFIndex count = CFTreeGetChildCount(parent);
        for (CFIndex i = 0; i < count; ++i) {
            CFXMLTreeRef child = CFTreeGetChildAtIndex(parent, i);
            CFXMLNodeRef node = CFXMLTreeGetNode(child);
            // Text, comments and other nodes are passed over; only elements are searched further.
            if (CFXMLNodeGetTypeCode(node) != kCFXMLNodeTypeElement) continue;
            const std::string name = objectText(CFXMLNodeGetString(node)).value_or(std::string());
            const auto* info = static_cast<const CFXMLElementInfo*>(CFXMLNodeGetInfoPtr(node));
            if (info != nullptr && name == "IEEE1394Device") {
                DeviceInfo target;
                target.vendor = attribute(info, CFSTR("vendor"));
                target.vendorID = decimalValue(attribute(info, CFSTR("vendorID")));
                target.model = attribute(info, CFSTR("model"));
                target.modelID = decimalValue(attribute(info, CFSTR("modelID")));
                // Targets are added to those already held, so an object is to be loaded once.
                m_targets.push_back(target);
            } else if (info != nullptr && name == "NodeControlPlugProfile") {
                m_profileSampleRate = decimalValue(attribute(info, CFSTR("profileSampleRate")));
            }
            self(self, child);
        }
    };
    // The lambda is handed itself, as it cannot name itself inside its own initializer. The walk
    // starts at the root's children, so the top element is examined too.
    walk(walk, tree);
    CFRelease(tree);
    return true;
}
