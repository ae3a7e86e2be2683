/*
 * Wraps the Qt DOM calls for searching, reading and building XML trees. QDomNode and its
 * subclasses are handles to shared nodes, so a change made through one is seen in the document.
 * The lookups report a miss by a null element, an empty string or false, and those with an output
 * argument leave it untouched in that case.
 */
#include "DOMHelper.h"

#include <QDomAttr>
#include <QDomNodeList>
#include <QtDebug>

// Walks the tree in document order without recursion, so deep nesting costs no stack. A match
// inside the first child is found before a match that is the second child, and parent itself is
// not tested.
QDomElement firstDescendant(const QDomElement& parent, const QString& tag) {
    if (parent.isNull()) return QDomElement();
    // Node by node rather than element by element: each step is then one handle, not a search among siblings.
    QDomNode at = parent.firstChild();
    while (!at.isNull()) {
        if (at.isElement() && at.nodeName() == tag) return at.toElement();
        QDomNode next = at.firstChild();
        // A leaf: on to the next sibling of it or of its nearest ancestor below parent that has one.
        while (next.isNull()) {
            next = at.nextSibling();
            if (!next.isNull()) break;
            at = at.parentNode();
            // Stopping here keeps the search inside parent; climbing further would go on into its
            // siblings.
            if (at == parent) return QDomElement();
        }
        at = next;
    }
    return QDomElement();
}

bool DOMHelper::nodeToElement(QDomNode& node, QDomElement& element) {
    if (node.isNull() || !node.isElement()) return false;
    if (!element.isNull()) {
        qWarning("TarnDOMHelper::nodeToElement: caller supplied non-null element which will be overwritten.");
    }
    element = node.toElement();
    return true;
}

bool DOMHelper::getSingleElement(const QDomElement& parent, const QString& tag, QDomElement& element) {
    if (!element.isNull()) {
        qWarning("TarnDOMHelper::getSingleElement: caller supplied non-null element which will be overwritten.");
    }
    // The search result is held separately, so element changes only on success. With several
    // matches, the first in document order is taken.
    const QDomElement found = firstDescendant(parent, tag);
    if (found.isNull()) return false;
    element = found;
    return true;
}

QString DOMHelper::getAttValue(const QDomElement& element, const QString& name) {
    if (element.isNull()) return QString();
    return element.attribute(name);
}

// Looks at the first child alone, so text that follows a child element or a comment is not found.
bool DOMHelper::getTextNode(const QDomElement& element, QDomText& text) {
    const QDomNode first = element.firstChild();
    if (first.isNull() || !first.isText()) return false;
    text = first.toText();
    return true;
}

QDomElement DOMHelper::addElement(QDomDocument& document, QDomNode& parent, const QString& tag) {
    QDomElement element = document.createElement(tag);
    parent.appendChild(element);
    return element;
}

// The new attribute has an empty value. An existing attribute of the same name is replaced, which
// loses its value.
void DOMHelper::addAttribute(QDomDocument& document, QDomElement& element, const QString& name) {
    element.setAttributeNode(document.createAttribute(name));
}

void DOMHelper::setElementText(QDomDocument& document, QDomElement& element, const QString& text) {
    if (element.isNull()) return;
    const QDomText textNode = document.createTextNode(text);
    const QDomNode first = element.firstChild();
    // Replacing a leading text node keeps a second call from adding to the first text. Otherwise
    // the new text goes after the existing children.
    if (!first.isNull() && first.isText()) {
        element.replaceChild(textNode, first);
    } else {
        element.appendChild(textNode);
    }
}
