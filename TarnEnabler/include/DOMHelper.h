// The small set of DOM operations that the enabler's XML readers and writers share. Absence is reported by a
// false or empty result; nothing here throws.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QDomText>
#include <QString>

// The first element named tag among all descendants of parent, in document order; null when there is none or
// parent is null. Walks the elements only as far as the first match, building no list.
QDomElement firstDescendant(const QDomElement& parent, const QString& tag);

class DOMHelper {
public:
    virtual ~DOMHelper() = default;

    // False when node is null or not an element; otherwise element becomes the node as an element.
    bool nodeToElement(QDomNode& node, QDomElement& element);
    // The first element named tag among all descendants of parent, in document order.
    bool getSingleElement(const QDomElement& parent, const QString& tag, QDomElement& element);
    // The attribute's value; empty when the element is null or has no such attribute.
    QString getAttValue(const QDomElement& element, const QString& name);
    // True, with text set, when the element's first child is a text node.
    bool getTextNode(const QDomElement& element, QDomText& text);
    // A new element named tag, appended as parent's last child.
    QDomElement addElement(QDomDocument& document, QDomNode& parent, const QString& tag);
    // Sets an attribute named name with an empty value, replacing one of the same name.
    void addAttribute(QDomDocument& document, QDomElement& element, const QString& name);
    // Replaces the element's first child with the text when that child is text, else appends the text.
    void setElementText(QDomDocument& document, QDomElement& element, const QString& text);
};
