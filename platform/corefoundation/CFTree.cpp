/*
 * Keeps an ordered tree in which a parent lists its children in a vector and each child stores its
 * parent and its own position. Children are added only at the end, so a stored position stays
 * right and a walk can step to the next sibling without searching.
 */
#include "CFTree.h"

#include "CFXMLInternal.h"

__CFTree::~__CFTree() {
    for (__CFTree* child : children) {
        // A child retained elsewhere outlives this node, so its link is cleared first; otherwise
        // it would point at a destroyed parent.
        child->parent = nullptr;
        CFRelease(child);
    }
    if (content != nullptr) CFRelease(content);
}

CFIndex CFTreeGetChildCount(CFTreeRef tree) {
    const __CFTree* t = cfsim::as<__CFTree>(tree);
    return t == nullptr ? 0 : static_cast<CFIndex>(t->children.size());
}

CFTreeRef CFTreeGetChildAtIndex(CFTreeRef tree, CFIndex index) {
    const __CFTree* t = cfsim::as<__CFTree>(tree);
    if (t == nullptr || index < 0 || index >= static_cast<CFIndex>(t->children.size())) return nullptr;
    return t->children[static_cast<std::size_t>(index)];
}

CFTreeRef CFTreeGetFirstChild(CFTreeRef tree) { return CFTreeGetChildAtIndex(tree, 0); }

CFTreeRef CFTreeGetNextSibling(CFTreeRef tree) {
    const __CFTree* t = cfsim::as<__CFTree>(tree);
    if (t == nullptr || t->parent == nullptr) return nullptr;
    const std::vector<__CFTree*>& siblings = t->parent->children;
    // With three children, position 2 gives next 3, which equals the size and so ends the walk
    // with null.
    const std::size_t next = t->indexInParent + 1;
    return next < siblings.size() ? siblings[next] : nullptr;
}

CFTreeRef CFTreeGetParent(CFTreeRef tree) {
    const __CFTree* t = cfsim::as<__CFTree>(tree);
    return t == nullptr ? nullptr : t->parent;
}

void CFTreeAppendChild(CFTreeRef tree, CFTreeRef newChild) {
    __CFTree* t = cfsim::as<__CFTree>(tree);
    __CFTree* child = cfsim::as<__CFTree>(newChild);
    if (t == nullptr || child == nullptr || child->parent != nullptr || child == t) return;
    CFRetain(child);
    child->parent = t;
    // Taken before the push, so the first child gets 0.
    child->indexInParent = t->children.size();
    t->children.push_back(child);
}
