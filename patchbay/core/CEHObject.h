// A tree of element handlers that an event-driven XML parser builds from its start-element, end-element and
// character-data callbacks. Names and character data are interned in gsymtab, so lookups compare pointers.
#pragma once

class CEHElement;

class CEHObject {
public:
    CEHObject() = default;
    // Destroys the whole subtree.
    virtual ~CEHObject();
    CEHObject(const CEHObject&) = delete;
    CEHObject& operator=(const CEHObject&) = delete;

    // Appends c to the children (the object takes it over).
    virtual void AddChild(CEHObject* c);
    // Appends c at the end of the sister chain.
    virtual void AddSister(CEHObject* c);
    virtual void SetParent(CEHElement* parent);
    virtual void SetName(const char* name);
    virtual const char* GetName();
    // The n-th child (from 0) whose name is the interned pointer name, or null.
    virtual CEHObject* FindChild(const char* name, int n);
    // The i-th child (from 0), or null.
    virtual CEHObject* GetChildByIndex(int i);
    virtual CEHElement* GetParent();

protected:
    CEHElement* m_parent = nullptr;
    CEHObject* m_firstChild = nullptr;
    CEHObject* m_nextSister = nullptr;
    const char* m_name = nullptr;
};

class CEHElement : public CEHObject {
public:
    CEHElement() = default;
    ~CEHElement() override;

    // Hooks for subclasses; nothing here.
    virtual void CurrentObj();
    // The handler for a child element; here an undefined-element handler.
    virtual CEHElement* NewElement(const char* name);
    virtual void CharacterDataHandler(const char* s, int len);
    virtual void StartElementHandler(const char* name, const char** atts);
    virtual void EndElementHandler(const char* name);
    // Keeps the null-terminated name, value, ... array (the pointers, not the texts); the last SetAttr answer.
    virtual bool SetAttrs(const char** atts);
    virtual bool SetAttr(const char* name, const char* value);
    virtual void FixElement();
    // The value of the first attribute whose name is the interned pointer name, or null.
    virtual const char* GetAttr(const char* name);
    // Attribute i, or two nulls past the count.
    virtual void GetAttrByIndex(int i, const char** name, const char** value);

    CEHElement* FindChildElement(const char* name, int n);
    int GetAttrCnt() const { return m_attrCount; }

protected:
    bool m_keepCharData = true;
    bool m_collapseWhiteSpace = true;
    int m_attrCount = 0;
    const char** m_attrs = nullptr;
};

class CEHCharData : public CEHObject {
public:
    // Named with the interned single space.
    explicit CEHCharData(const char* charData);
    virtual const char* GetCharData();

private:
    const char* m_charData;
};

class CEHGenericElement : public CEHElement {
public:
    CEHElement* NewElement(const char* name) override;
    bool SetAttr(const char* name, const char* value) override;
};

class CEHUndef : public CEHElement {
public:
    void SetName(const char* name) override;
};
