// Internal to the File Manager stand-in: the name an FSSpec record gives a file whose own name no record holds
// (longer than 63 bytes of Mac Roman, or with a character Mac Roman lacks or a ':'), as the Mac's File Manager
// gives such a file's record: the name's first characters, "#", the file's id in hexadecimal and the name's
// extension, 31 bytes at most ("Studio Rack Of The Left#7B.tnc"). The id is the one the File Manager keeps for
// the file's path, so the short name names that file alone, whether it exists yet or not.
#pragma once

#include <optional>
#include <string>

#include "MacTypes.h"

namespace carbon_files {

// Whether a record holds the name (UTF-8) as it is.
bool RecordHoldsName(const std::string& name);
// The short name of the record of a file with that name (UTF-8) and id.
std::string ShortRecordName(const std::string& name, UInt32 id);
// The id a short record name carries; none for a name of another form. Whether it is the short name of the file
// with that id is for the caller to check (ShortRecordName of the file's own name).
std::optional<UInt32> IdOfShortRecordName(const std::string& recordName);

}  // namespace carbon_files
