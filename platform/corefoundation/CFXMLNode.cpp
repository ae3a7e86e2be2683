/*
 * Builds XML nodes and the one-node trees that carry them, and reads them back. Creation copies
 * the caller's info record into the member for the node's type and retains each object it refers
 * to; the destructor gives up those same references. The accessors lend pointers into the node
 * without retaining, so a caller must keep the node or its tree alive while using them. A node's
 * type decides which record is filled and which one is handed out.
 */
#include "CFXMLNode.h"

#include "CFXMLInternal.h"

namespace {

template <typename Ref>
Ref retained(Ref ref) {
    return ref == nullptr ? nullptr : static_cast<Ref>(CFRetain(ref));
}

void release(CFTypeRef ref) {
    if (ref != nullptr) CFRelease(ref);
}

}  // namespace

__CFXMLNode::~__CFXMLNode() {
    release(string);
    release(element.attributes);
    release(element.attributeOrder);
    release(document.sourceURL);
    release(instruction.dataString);
}

CFXMLNodeRef CFXMLNodeCreate(CFAllocatorRef, CFXMLNodeTypeCode xmlType, CFStringRef dataString,
                             const void* additionalInfoPtr, CFIndex version) {
    if (version != kCFXMLNodeCurrentVersion) return nullptr;
    const bool named = xmlType == kCFXMLNodeTypeElement || xmlType == kCFXMLNodeTypeProcessingInstruction;
    // The name check comes before the allocation, so a refusal leaves nothing to free.
    if (named && CFStringGetLength(dataString) == 0) return nullptr;
    auto* node = new __CFXMLNode;
    node->type = xmlType;
    node->string = retained(dataString);
    // Without a record the members keep their zero values: an element then has null attributes and
    // isEmpty false.
    if (additionalInfoPtr == nullptr) return node;
    switch (xmlType) {
    case kCFXMLNodeTypeElement: {
        const auto* info = static_cast<const CFXMLElementInfo*>(additionalInfoPtr);
        // The dictionary and array are shared, not duplicated, so later changes to a mutable one
        // show in the node.
        node->element.attributes = retained(info->attributes);
        node->element.attributeOrder = retained(info->attributeOrder);
        node->element.isEmpty = info->isEmpty;
        break;
    }
    case kCFXMLNodeTypeDocument: {
        const auto* info = static_cast<const CFXMLDocumentInfo*>(additionalInfoPtr);
        node->document.sourceURL = retained(info->sourceURL);
        node->document.encoding = info->encoding;
        break;
    }
    case kCFXMLNodeTypeProcessingInstruction:
        node->instruction.dataString =
            retained(static_cast<const CFXMLProcessingInstructionInfo*>(additionalInfoPtr)->dataString);
        break;
    default:
        break;
    }
    return node;
}

CFXMLNodeTypeCode CFXMLNodeGetTypeCode(CFXMLNodeRef node) {
    const __CFXMLNode* n = cfsim::as<__CFXMLNode>(node);
    // 0 is no enumerator of CFXMLNodeTypeCode, whose values start at 1.
    return n == nullptr ? static_cast<CFXMLNodeTypeCode>(0) : n->type;
}

CFStringRef CFXMLNodeGetString(CFXMLNodeRef node) {
    const __CFXMLNode* n = cfsim::as<__CFXMLNode>(node);
    return n == nullptr ? nullptr : n->string;
}

const void* CFXMLNodeGetInfoPtr(CFXMLNodeRef node) {
    const __CFXMLNode* n = cfsim::as<__CFXMLNode>(node);
    if (n == nullptr) return nullptr;
    switch (n->type) {
    case kCFXMLNodeTypeElement:
        return &n->element;
    case kCFXMLNodeTypeDocument:
        return &n->document;
    case kCFXMLNodeTypeProcessingInstruction:
        return &n->instruction;
    default:
        return nullptr;
    }
}

CFXMLTreeRef CFXMLTreeCreateWithNode(CFAllocatorRef, CFXMLNodeRef node) {
    if (cfsim::as<__CFXMLNode>(node) == nullptr) return nullptr;
    // The constructor stores the reference without retaining, so the retain here is the tree's
    // own.
    return new __CFTree(CFRetain(node));
}

CFXMLNodeRef CFXMLTreeGetNode(CFXMLTreeRef xmlTree) {
    const __CFTree* t = cfsim::as<__CFTree>(xmlTree);
    return t == nullptr ? nullptr : cfsim::as<__CFXMLNode>(t->content);
}
