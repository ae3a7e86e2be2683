// The system's named string settings, read once from the installed application-properties file. Readers ask
// for a value by key and compare it with "1"; an absent key reads as "".
#pragma once

#include <string>

namespace VelmorTarn {

class Subject;

class IApplicationProperties {
public:
    virtual ~IApplicationProperties() = default;
    // The value stored under key, or "" when there is none. Never inserts.
    virtual std::string getValue(const std::string& key) = 0;
    // Stores the value in memory (the file is not written) and raises the change subject, even when the value
    // is unchanged.
    virtual void setValue(std::string key, std::string value) = 0;
    // Adds the file's properties to the table; a key already present keeps its value. Throws ETarnCode 1021
    // when the folder is missing or the file cannot be parsed.
    virtual void populate() = 0;
    // Raised after every setValue; owned by the table.
    virtual Subject* getPropertyTableChangeSubject() = 0;
};

}  // namespace VelmorTarn
