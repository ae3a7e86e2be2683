// CFTree stand-in: an ordered tree whose every node carries one CF object. A parent holds a reference to each of
// its children; a child does not hold its parent. Releasing the root releases the whole tree; a child reached
// through the Get calls belongs to the tree.
#pragma once

#include "CFBase.h"

using CFTreeRef = struct __CFTree*;

CFIndex CFTreeGetChildCount(CFTreeRef tree);
// Null for an index out of range.
CFTreeRef CFTreeGetChildAtIndex(CFTreeRef tree, CFIndex index);
CFTreeRef CFTreeGetFirstChild(CFTreeRef tree);
CFTreeRef CFTreeGetNextSibling(CFTreeRef tree);
CFTreeRef CFTreeGetParent(CFTreeRef tree);
// Adds newChild as the last child; the tree retains it. A child that already has a parent is not moved.
void CFTreeAppendChild(CFTreeRef tree, CFTreeRef newChild);
