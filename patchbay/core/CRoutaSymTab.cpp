/*
 * Stores texts in a binary search tree ordered by strcmp, with the smaller ones to the left. Entry
 * walks down from the root and adds a leaf when the text is new; EntryN cuts its piece and goes
 * through Entry, so both give the same pointer for equal text. Nodes are freed only with the
 * table, so returned pointers stay valid until then.
 */
#include "CRoutaSymTab.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

CRoutaSymTab* gsymtab = nullptr;
const char* predefine_SPACE = nullptr;

CRoutasymnode::CRoutasymnode(const char* text) : m_text(new char[std::strlen(text) + 1]) {
    std::strcpy(m_text, text);
}

CRoutasymnode::~CRoutasymnode() { delete[] m_text; }

// The tree is unbalanced: keywords entered in sorted order make it a list, so it is freed without recursion.
CRoutaSymTab::~CRoutaSymTab() {
    std::vector<CRoutasymnode*> pending;
    if (m_root != nullptr) pending.push_back(m_root);
    while (!pending.empty()) {
        CRoutasymnode* node = pending.back();
        pending.pop_back();
        // The children are saved before the node is deleted, since its links are gone afterwards.
        if (node->m_left != nullptr) pending.push_back(node->m_left);
        if (node->m_right != nullptr) pending.push_back(node->m_right);
        delete node;
    }
}

const char* CRoutaSymTab::Entry(const char* s) {
    if (s == nullptr) return nullptr;
    // Points at the link to fill, be it the root or a child, so an empty tree needs no special
    // case.
    CRoutasymnode** link = &m_root;
    while (*link != nullptr) {
        const int order = std::strcmp((*link)->m_text, s);
        if (order == 0) return (*link)->m_text;
        link = order > 0 ? &(*link)->m_left : &(*link)->m_right;
    }
    *link = new CRoutasymnode(s);
    return (*link)->m_text;
}

const char* CRoutaSymTab::EntryN(const char* s, int n) {
    if (s == nullptr) return nullptr;
    // Zero or a negative n interns the empty string.
    const std::size_t length = n > 0 ? strnlen(s, static_cast<std::size_t>(n)) : 0;
    return Entry(std::string(s, length).c_str());
}

void CRoutaSymTab::DispAll() {
    // In order without recursion, for the same reason as the destructor.
    std::vector<const CRoutasymnode*> pending;
    const CRoutasymnode* node = m_root;
    while (node != nullptr || !pending.empty()) {
        while (node != nullptr) {
            pending.push_back(node);
            node = node->m_left;
        }
        node = pending.back();
        pending.pop_back();
        std::puts(node->m_text);
        node = node->m_right;
    }
}
