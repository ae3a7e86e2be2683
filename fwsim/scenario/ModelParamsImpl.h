// Internal to the scenario loader: the JSON object behind ModelParams.
#pragma once

#include <QJsonObject>
#include <set>
#include <string>

#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

struct ModelParams::Impl {
    QJsonObject object;
    mutable std::set<std::string> read;
    mutable std::string error;
};

// Parses hexadecimal text with or without "0x"; false when it is not 1 to 16 hex digits.
bool parseHex(const QString& text, UInt64& value);

}  // namespace fwsim
