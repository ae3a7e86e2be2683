// Internal to the CoreFoundation stand-in: tree and XML node objects, and the XML parser's limits.
#pragma once

#include <vector>

#include "CFRuntime.h"
#include "CFTree.h"
#include "CFXMLNode.h"

struct __CFTree : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kTreeTypeID;
    explicit __CFTree(CFTypeRef carried) : content(carried) {}
    ~__CFTree() override;
    CFTypeID typeID() const override { return kTypeID; }

    CFTypeRef content;                // retained
    __CFTree* parent = nullptr;       // not retained
    std::vector<__CFTree*> children;  // each retained
    // Where this tree stands among its parent's children, so that a walk over siblings is one step each.
    std::size_t indexInParent = 0;
};

struct __CFXMLNode : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kXMLNodeTypeID;
    ~__CFXMLNode() override;
    CFTypeID typeID() const override { return kTypeID; }

    CFXMLNodeTypeCode type = kCFXMLNodeTypeText;
    CFStringRef string = nullptr;  // retained, may be null
    // Only the record of the node's type is used; every reference in it is retained.
    CFXMLElementInfo element{};
    CFXMLDocumentInfo document{};
    CFXMLProcessingInstructionInfo instruction{};
};

namespace cfsim {

// A configuration with generous metadata is a few megabytes; a document far larger is not one of ours.
constexpr CFIndex kMaxXMLBytes = 16 * 1024 * 1024;
// The deepest document of this system nests about ten levels; the bound keeps a hostile one from exhausting the
// stack of whatever walks the tree recursively.
constexpr int kMaxXMLDepth = 64;

}  // namespace cfsim
