// How much of a nickname a device keeps, weighed before the patchbay writes a name, and what a load shortened. A device holds its nickname in a
// register of its own, as the bytes the enabler gives it (the name's UTF-8); its transporter cuts a longer name
// after the last whole character that fits, so a longer name would come back shortened. The sizes are the
// families' own (halshared's NicknameRegisters.h), the table every program reads.
#pragma once

#include <string>
#include <vector>

#include "TarnWrap.h"

class CTarnAppMgr;

// True for a device that keeps no name of its own: its vendor and model ID texts (decimal) name a device the
// registers' table has no row for, such as a test node, which has no name register; a name given to it lasts only
// as long as its plug-in's memory. False where the IDs are not known.
bool TarnKeepsNoNickname(const char* vendorID, const char* modelID);

// True when the nickname fits the device of these vendor and model ID texts (decimal, as the device tables and the
// files give them), or when the registers do not know the device; otherwise an alert says how many bytes it takes
// and how many the device keeps, before anything changes, so that the person can shorten it.
bool TarnNicknameFits(const std::string& nickname, const char* vendorID, const char* modelID);

// After a load that answered 0: the devices that keep a shorter nickname than the loaded file gave them, each with
// the name it keeps (the wrapper's list of the last load).
std::vector<WrapShortenedNickname> TarnShortenedNicknames();

// After a load that answered 0: a note of the devices that keep a shorter nickname than the loaded file gave them,
// each named as its box names it (by the document's name), with the name it keeps; nothing when none was shortened.
void TarnTellShortenedNicknames(const CTarnAppMgr& manager);
