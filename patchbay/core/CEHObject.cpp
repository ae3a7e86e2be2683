/*
 * Builds and searches the handler tree. StartElementHandler asks the open element's NewElement for
 * a child, fills it in and links it; CharacterDataHandler hangs text under the element;
 * EndElementHandler finishes it and returns to the parent through CurrentObj. Children form a
 * singly linked chain that the parent walks for lookups and deletes along with itself. The tree
 * keeps bare pointers to names, values and text, so these must be interned for lookups to match
 * and must outlive the tree. Subclasses steer the build by overriding NewElement, SetAttr,
 * CurrentObj and FixElement.
 */
#include "CEHObject.h"

#include <cstring>
#include <string>

#include "CRoutaSymTab.h"

CEHObject::~CEHObject() {
    // Children are deleted here one after the other rather than each by its elder sister, so a long run of
    // sisters costs no stack.
    CEHObject* child = m_firstChild;
    while (child != nullptr) {
        CEHObject* next = child->m_nextSister;
        child->m_nextSister = nullptr;
        delete child;
        child = next;
    }
}

// Links only: the parent pointer is not set here, so the handlers call SetParent themselves first.
void CEHObject::AddChild(CEHObject* c) {
    if (m_firstChild == nullptr) m_firstChild = c;
    else m_firstChild->AddSister(c);
}

void CEHObject::AddSister(CEHObject* c) {
    CEHObject* last = this;
    while (last->m_nextSister != nullptr) last = last->m_nextSister;
    last->m_nextSister = c;
}

void CEHObject::SetParent(CEHElement* parent) { m_parent = parent; }
void CEHObject::SetName(const char* name) { m_name = name; }
const char* CEHObject::GetName() { return m_name; }
CEHElement* CEHObject::GetParent() { return m_parent; }

CEHObject* CEHObject::FindChild(const char* name, int n) {
    for (CEHObject* child = m_firstChild; child != nullptr; child = child->m_nextSister) {
        // The count drops only on a name match, as the second test is skipped otherwise: n = 1
        // passes over the first match and returns the second.
        if (child->m_name == name && n-- == 0) return child;
    }
    return nullptr;
}

CEHObject* CEHObject::GetChildByIndex(int i) {
    for (CEHObject* child = m_firstChild; child != nullptr; child = child->m_nextSister) {
        if (i-- == 0) return child;
    }
    return nullptr;
}

CEHElement::~CEHElement() { delete[] m_attrs; }

void CEHElement::CurrentObj() {}
void CEHElement::FixElement() {}

CEHElement* CEHElement::NewElement(const char*) { return new CEHUndef; }

namespace {

// Control characters and the space; bytes from 0x80 up are Mac Roman or Japanese text and must stay.
bool IsWhiteSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Runs of white space become one space; none is kept at either end.
std::string CollapseWhiteSpace(const char* s, int len) {
    std::string out;
    bool pendingSpace = false;
    for (int i = 0; i < len; ++i) {
        if (IsWhiteSpace(s[i])) {
            // White space at the start leaves nothing pending because out is still empty, and a
            // pending space at the end is never written: " a \n b " gives "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

void CEHElement::CharacterDataHandler(const char* s, int len) {
    if (!m_keepCharData || s == nullptr || len <= 0 || gsymtab == nullptr) return;
    const char* interned = nullptr;
    if (m_collapseWhiteSpace) {
        const std::string collapsed = CollapseWhiteSpace(s, len);
        if (collapsed.empty()) return;
        interned = gsymtab->Entry(collapsed.c_str());
    } else {
        interned = gsymtab->EntryN(s, len);
    }
    if (interned == nullptr) return;
    // Each call makes its own child, so text delivered in two calls becomes two children, and with
    // collapsing on, a space at the seam is lost.
    auto* data = new CEHCharData(interned);
    data->SetParent(this);
    AddChild(data);
}

void CEHElement::StartElementHandler(const char* name, const char** atts) {
    // The child gets its parent, name and attributes before it is linked and before CurrentObj
    // runs, so that hook can rely on all of them.
    CEHElement* child = NewElement(name);
    child->SetParent(this);
    child->SetName(name);
    child->SetAttrs(atts);
    AddChild(child);
    child->CurrentObj();
}

void CEHElement::EndElementHandler(const char*) {
    FixElement();
    if (m_parent != nullptr) m_parent->CurrentObj();
}

bool CEHElement::SetAttrs(const char** atts) {
    delete[] m_attrs;
    m_attrs = nullptr;
    m_attrCount = 0;
    int entries = 0;
    while (atts != nullptr && atts[entries] != nullptr) ++entries;
    // A dangling name without its value is not a pair.
    entries -= entries % 2;
    if (entries == 0) return true;
    m_attrs = new const char*[static_cast<std::size_t>(entries)];
    m_attrCount = entries / 2;
    bool result = true;
    for (int i = 0; i < entries; ++i) m_attrs[i] = atts[i];
    // All pairs are stored before the first SetAttr call, so an override may look up any other
    // attribute with GetAttr.
    for (int i = 0; i < m_attrCount; ++i) result = SetAttr(m_attrs[2 * i], m_attrs[2 * i + 1]);
    return result;
}

bool CEHElement::SetAttr(const char*, const char*) { return true; }

const char* CEHElement::GetAttr(const char* name) {
    for (int i = 0; i < m_attrCount; ++i) {
        if (m_attrs[2 * i] == name) return m_attrs[2 * i + 1];
    }
    return nullptr;
}

void CEHElement::GetAttrByIndex(int i, const char** name, const char** value) {
    const bool inRange = i >= 0 && i < m_attrCount;
    if (name != nullptr) *name = inRange ? m_attrs[2 * i] : nullptr;
    if (value != nullptr) *value = inRange ? m_attrs[2 * i + 1] : nullptr;
}

CEHElement* CEHElement::FindChildElement(const char* name, int n) {
    // Null also when the n-th match is not an element, such as character data.
    return dynamic_cast<CEHElement*>(FindChild(name, n));
}

CEHCharData::CEHCharData(const char* charData) : m_charData(charData) { SetName(predefine_SPACE); }

const char* CEHCharData::GetCharData() { return m_charData; }

// Children are of the same class, so the whole subtree below stays generic.
CEHElement* CEHGenericElement::NewElement(const char*) { return new CEHGenericElement; }
bool CEHGenericElement::SetAttr(const char*, const char*) { return false; }

void CEHUndef::SetName(const char* name) { m_name = name; }
