// A configuration text from outside the enabler, taken in whole before anything of the live network changes for
// it. The service takes every text it is given this way, and the applications check a person's file the same
// way before they touch the network, so that a file the service would refuse leaves the network as it was.
#pragma once

#include <optional>
#include <string>

class Reader;

namespace ConfigurationIntake {

// Reads the text (UTF-8 bytes) into the reader and checks that the restorer can apply it. Returns why it cannot,
// as a clause a person can read after "the file cannot be used: " (the text is empty, is not UTF-8, holds a NUL
// character, is not a configuration document, or has values no network can take); none when it can.
std::optional<std::string> read(const std::string& text, Reader& reader);

}  // namespace ConfigurationIntake
