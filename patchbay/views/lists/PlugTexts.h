// The texts the lists show and sort by, read from the model: a node's nickname (its module name when it has
// none), a plug's nickname (its plug name when it has none).
#pragma once

#include <cstdint>
#include <string>

class CTarnBaseNode;
class CTarnBasePlug;

namespace plugtexts {

// The node's nickname, or its module name when the nickname is empty.
std::string NodeNickname(const CTarnBaseNode* node);
// As the lists' cells show it: also the module name for the computer's own node, and at most 30 characters.
std::string ModuleNicknameCell(const CTarnBaseNode* node);
std::string PlugNickname(const CTarnBasePlug* plug);
std::string VendorName(const CTarnBaseNode* node);
// " 44.1 kHz" style: three places for the whole kilohertz, one decimal only when the rate needs it.
std::string RateText(std::uint32_t hertz);

}  // namespace plugtexts
