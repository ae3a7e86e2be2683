// A string-interning table: every distinct text is stored once, so interned names compare by pointer. The
// configuration reader fills one global table with its keywords for the length of a load.
#pragma once

class CRoutasymnode {
public:
    explicit CRoutasymnode(const char* text);
    ~CRoutasymnode();
    CRoutasymnode(const CRoutasymnode&) = delete;
    CRoutasymnode& operator=(const CRoutasymnode&) = delete;

    CRoutasymnode* m_left = nullptr;
    CRoutasymnode* m_right = nullptr;
    char* m_text;
};

class CRoutaSymTab {
public:
    CRoutaSymTab() = default;
    virtual ~CRoutaSymTab();
    CRoutaSymTab(const CRoutaSymTab&) = delete;
    CRoutaSymTab& operator=(const CRoutaSymTab&) = delete;

    // The table's copy of s, entered when new; null for a null s.
    virtual const char* Entry(const char* s);
    // Entry of the first n bytes of s (fewer when s ends before).
    virtual const char* EntryN(const char* s, int n);
    // Every interned text on a line of its own, in strcmp order, on standard output.
    virtual void DispAll();

    const CRoutasymnode* GetRoot() const { return m_root; }

private:
    CRoutasymnode* m_root = nullptr;
};

// The table of the load in progress; null between loads.
extern CRoutaSymTab* gsymtab;
// The interned single space, the name every character-data node carries; valid while gsymtab lives.
extern const char* predefine_SPACE;
