// CFXMLNode stand-in: one node of a parsed XML document, and the XML tree (a CFTree whose nodes carry them).
// An element's attributes are not child nodes: its info record holds them by name and their names in document
// order.
#pragma once

#include "CFArray.h"
#include "CFBase.h"
#include "CFDictionary.h"
#include "CFString.h"
#include "CFTree.h"
#include "CFURL.h"

using CFXMLNodeRef = const struct __CFXMLNode*;
using CFXMLTreeRef = CFTreeRef;

enum : CFIndex { kCFXMLNodeCurrentVersion = 1 };

enum CFXMLNodeTypeCode : CFIndex {
    kCFXMLNodeTypeDocument = 1,
    kCFXMLNodeTypeElement = 2,
    kCFXMLNodeTypeAttribute = 3,
    kCFXMLNodeTypeProcessingInstruction = 4,
    kCFXMLNodeTypeComment = 5,
    kCFXMLNodeTypeText = 6,
    kCFXMLNodeTypeCDATASection = 7,
    kCFXMLNodeTypeDocumentFragment = 8,
    kCFXMLNodeTypeEntity = 9,
    kCFXMLNodeTypeEntityReference = 10,
    kCFXMLNodeTypeDocumentType = 11,
    kCFXMLNodeTypeWhitespace = 12,
    kCFXMLNodeTypeNotation = 13,
    kCFXMLNodeTypeElementTypeDeclaration = 14,
    kCFXMLNodeTypeAttributeListDeclaration = 15,
};

// Info of an element: attribute name -> value, and the names in the order the document gives them. isEmpty is
// true for an element without content, which is written back as "<name/>".
struct CFXMLElementInfo {
    CFDictionaryRef attributes;
    CFArrayRef attributeOrder;
    Boolean isEmpty;
    char _reserved[3];
};

// Info of the document node: where it was read from (null for data) and its encoding.
struct CFXMLDocumentInfo {
    CFURLRef sourceURL;
    CFStringEncoding encoding;
};

// Info of a processing instruction (the XML declaration is one, named "xml"): the text after its name.
struct CFXMLProcessingInstructionInfo {
    CFStringRef dataString;
};

// A new node. The string is the element's or instruction's name, the text of text, CDATA, whitespace and comment
// nodes, and the entity's name for a reference; the document's is null. infoPtr points to the record of the
// type above (element, document, processing instruction) or is null; the node keeps copies of what it holds.
// Null for a version other than kCFXMLNodeCurrentVersion or an element or instruction without a name.
CFXMLNodeRef CFXMLNodeCreate(CFAllocatorRef allocator, CFXMLNodeTypeCode xmlType, CFStringRef dataString,
                             const void* additionalInfoPtr, CFIndex version);
CFXMLNodeTypeCode CFXMLNodeGetTypeCode(CFXMLNodeRef node);
// Owned by the node.
CFStringRef CFXMLNodeGetString(CFXMLNodeRef node);
// The node's info record (owned by the node), or null for types without one.
const void* CFXMLNodeGetInfoPtr(CFXMLNodeRef node);

// A one-node tree carrying the node (retained).
CFXMLTreeRef CFXMLTreeCreateWithNode(CFAllocatorRef allocator, CFXMLNodeRef node);
// The node a tree carries (owned by the tree).
CFXMLNodeRef CFXMLTreeGetNode(CFXMLTreeRef xmlTree);
