// Lookups over one parsed configuration document: child elements by name and index, attributes, CDATA and
// text. Every name argument is consumed (released) whether or not anything is found, so callers pass a fresh
// string each time.
#pragma once

#include "CFXMLNode.h"

class CExXMLTrees {
public:
    // Over a parsed document; the root is its first element named "TarnConfiguration" (null when none).
    explicit CExXMLTrees(CFXMLTreeRef document);
    virtual ~CExXMLTrees() = default;
    CExXMLTrees(const CExXMLTrees&) = delete;
    CExXMLTrees& operator=(const CExXMLTrees&) = delete;

    CFXMLTreeRef GetRoot() const { return m_root; }

    // Among parent's children (null: the root), the element of that name with that index (0 the first), or
    // null. With a null name: a new tree parsed from the first CDATA child's text (the caller releases it), or
    // null.
    CFXMLTreeRef FindChildElement(CFXMLTreeRef parent, CFStringRef name, int index);
    // The next sibling element of that name after element, or null: with FindChildElement(parent, name, 0) it
    // walks one parent's children of a name in one pass, where asking by index starts over for every child.
    CFXMLTreeRef FindNextSiblingElement(CFXMLTreeRef element, CFStringRef name);
    // The value of element's (null: the root's) attribute of that name, owned by the tree, or null.
    CFStringRef GetAttr(CFXMLTreeRef element, CFStringRef name);
    // The text of element's first CDATA child, or null.
    CFStringRef GetCDATA(CFXMLTreeRef element);
    // The text of element's first text child, or null.
    CFStringRef OneCharDataEle(CFXMLTreeRef element);

private:
    CFXMLTreeRef m_root = nullptr;
    CFXMLTreeRef m_documentRoot = nullptr;
};
