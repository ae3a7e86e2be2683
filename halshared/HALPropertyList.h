// A transporter's named HAL properties: short texts that the applications read and write through the enabler.
// The list holds the transporter's property tables in order, finds a name (first table, first row wins),
// converts the text to the row's type, hands it to the dispatch of the table that holds the name and renders
// the answer back to text. It refers to the tables and dispatches; it owns neither.
#pragma once

#include <exception>
#include <list>
#include <string>
#include <vector>

#include "HALPlugInInterfaces.h"
#include "MacTypes.h"

class HALPropertyList {
public:
    // Row types.
    enum : UInt32 { kOnOff = 0, kNumber = 1, kString = 2 };

    // One row of a property table. writable is informative: the dispatch decides what it takes.
    struct PROPERTYTABLE {
        const char* name;  // matched exactly, case-sensitive
        bool readable;
        bool writable;
        UInt32 type;  // kOnOff, kNumber or kString; any other type renders "??"
    };

    struct PropertyTableNode {
        const PROPERTYTABLE* table;
        UInt32 count;
        IHALPropertyDispatch* dispatch;

        // Nodes are the same when they serve the same table.
        bool operator==(const PROPERTYTABLE* other) const { return table == other; }
        bool operator==(const PropertyTableNode& other) const { return table == other.table; }
        // Appends one "  <name>...</name>" line per row.
        void getXMLPropertyListFragment(std::vector<char>& out) const;
    };

    // No table of the list holds the requested name.
    class ETarnUnknownHALProperty : public std::exception {};

    // The text a read renders when the row is not readable or the dispatch fails.
    static constexpr const char* kRefusedText = "Error";

    HALPropertyList(const PROPERTYTABLE* table, UInt32 count, IHALPropertyDispatch* dispatch);
    ~HALPropertyList();

    // Appends a table behind those present.
    void addPropertySet(const PROPERTYTABLE* table, UInt32 count, IHALPropertyDispatch* dispatch);
    // Removes every node of the table; a table not in the list changes nothing.
    void removePropertySet(const PROPERTYTABLE* table);

    // The dispatch's answer; throws ETarnUnknownHALProperty for an unknown name.
    bool setHALProperty(const std::string& name, const std::string& value);
    // "On"/"Off", a decimal number or the text, by row type; kRefusedText when the row is not readable or the
    // dispatch fails. Throws ETarnUnknownHALProperty for an unknown name.
    void getHALProperty(const std::string& name, std::string& value);
    // The XML text naming every row of every table, without a terminating NUL.
    std::vector<char> getHALPropertyList() const;

    void debug() {}

private:
    static constexpr UInt32 kNotFound = 0xFFFFFFFF;

    // The row index and its node, or kNotFound.
    UInt32 findPropertyInTable(const std::string& name, PropertyTableNode** node);
    static UInt32 findPropertyInProperyListSegment(const PropertyTableNode& node, const std::string& name);

    std::list<PropertyTableNode> m_propertySets;
};

// "on" and "off" in any letter case; anything else is reported on standard output and taken as off.
bool onOffToBool(const std::string& value);

// Appends the characters of a NUL-terminated text, without the NUL.
void copyStringToPropList(const char* text, std::vector<char>& out);
