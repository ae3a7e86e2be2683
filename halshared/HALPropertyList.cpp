/*
 * Routes reads and writes of named text properties to the dispatch whose table holds the name. A
 * write converts the text to the row's type before calling the dispatch; a read calls the dispatch
 * first and then renders its number, flag or text. Both look the name up through the same search,
 * so a name present in two tables always reaches the one added first, and the dispatch receives
 * the row index within its own table.
 */
#include "HALPropertyList.h"

#include <cctype>
#include <cstring>

#include "DecimalText.h"
#include "TarnTrace.h"

namespace {

constexpr const char* kListHeader = "<?xml version=\"1.0\"?>\n<HALPropertyList>\n";
constexpr const char* kListFooter = "</HALPropertyList>";
// Room for the header and its terminator; the list grows from there.
constexpr std::size_t kListReserve = 41;
// What a string row reads when its dispatch leaves the text alone.
constexpr const char* kUntouchedText = "xxxx";

}  // namespace

void copyStringToPropList(const char* text, std::vector<char>& out) {
    out.insert(out.end(), text, text + std::strlen(text));
}

bool onOffToBool(const std::string& value) {
    std::string lower = value;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 may have.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "on") return true;
    if (lower == "off") return false;
    TarnTrace("onOffToBool: '%s' not recognised\n", lower.c_str());
    return false;
}

void HALPropertyList::PropertyTableNode::getXMLPropertyListFragment(std::vector<char>& out) const {
    for (UInt32 row = 0; row < count; ++row) {
        copyStringToPropList("  <name>", out);
        copyStringToPropList(table[row].name, out);
        copyStringToPropList("</name>\n", out);
    }
}

HALPropertyList::HALPropertyList(const PROPERTYTABLE* table, UInt32 count, IHALPropertyDispatch* dispatch) {
    addPropertySet(table, count, dispatch);
}

HALPropertyList::~HALPropertyList() { m_propertySets.clear(); }

void HALPropertyList::addPropertySet(const PROPERTYTABLE* table, UInt32 count, IHALPropertyDispatch* dispatch) {
    m_propertySets.push_back(PropertyTableNode{table, count, dispatch});
}

void HALPropertyList::removePropertySet(const PROPERTYTABLE* table) {
    for (const PropertyTableNode& node : m_propertySets) {
        if (node == table) {
            // The copy keeps the comparison value alive while remove erases matching nodes, the
            // one found here among them. The loop must end afterwards, since its iterator may
            // point at an erased node.
            const PropertyTableNode found = node;
            m_propertySets.remove(found);
            return;
        }
    }
}

UInt32 HALPropertyList::findPropertyInProperyListSegment(const PropertyTableNode& node, const std::string& name) {
    for (UInt32 row = 0; row < node.count; ++row) {
        if (name == node.table[row].name) return row;
    }
    return kNotFound;
}

UInt32 HALPropertyList::findPropertyInTable(const std::string& name, PropertyTableNode** node) {
    // The search hands out a pointer into the list, which stays valid when other tables are added
    // but not once this node is removed.
    for (PropertyTableNode& candidate : m_propertySets) {
        const UInt32 row = findPropertyInProperyListSegment(candidate, name);
        if (row != kNotFound) {
            *node = &candidate;
            return row;
        }
    }
    return kNotFound;
}

bool HALPropertyList::setHALProperty(const std::string& name, const std::string& value) {
    TarnTrace("HALPropertyList::setHALProperty '%s' -> %s\n", name.c_str(), value.c_str());
    PropertyTableNode* node = nullptr;
    const UInt32 row = findPropertyInTable(name, &node);
    if (row == kNotFound) throw ETarnUnknownHALProperty();

    // Only the variable matching the row's type is filled; the other stays 0 or false. The
    // original text is passed along in every case, so a string row needs no conversion.
    unsigned number = 0;
    bool flag = false;
    switch (node->table[row].type) {
        case kOnOff:
            flag = onOffToBool(value);
            break;
        case kNumber:
            // A negative text wraps: "-1" reaches the dispatch as 4294967295, and a text that does
            // not parse arrives as 0.
            number = static_cast<unsigned>(halshared::detail::decimalValue(value));
            break;
        default:
            break;
    }
    return node->dispatch->setProperty(row, number, flag, value);
}

void HALPropertyList::getHALProperty(const std::string& name, std::string& value) {
    std::string text = kUntouchedText;
    TarnTrace("HALPropertyList::getHALProperty '%s'\n", name.c_str());
    PropertyTableNode* node = nullptr;
    const UInt32 row = findPropertyInTable(name, &node);
    if (row == kNotFound) throw ETarnUnknownHALProperty();

    unsigned number = 0;
    bool flag = false;
    bool ok = false;
    const PROPERTYTABLE& property = node->table[row];
    // An unreadable row never reaches its dispatch; ok stays false and the answer becomes
    // kRefusedText below.
    if (property.readable) ok = node->dispatch->getProperty(row, &number, &flag, text);

    switch (property.type) {
        case kNumber:
            text = std::to_string(number);
            TarnTrace("Numeric -> %s\n", text.c_str());
            break;
        case kOnOff:
            text = flag ? "On" : "Off";
            break;
        case kString:
            break;
        default:
            text = "??";
            break;
    }
    // Comes after the rendering so that a refusal replaces whatever was built, such as the "0" of
    // a number row the dispatch left alone.
    if (!ok) text = kRefusedText;
    TarnTrace("HALPropertyList::getHALProperty - result was: %s\n", text.c_str());
    // The caller's string is written only here, so an unknown name throws with value unchanged.
    value = text;
}

std::vector<char> HALPropertyList::getHALPropertyList() const {
    std::vector<char> out;
    out.reserve(kListReserve);
    copyStringToPropList(kListHeader, out);
    for (const PropertyTableNode& node : m_propertySets) node.getXMLPropertyListFragment(out);
    copyStringToPropList(kListFooter, out);
    return out;
}
