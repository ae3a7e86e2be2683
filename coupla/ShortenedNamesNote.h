// The note after a load that gave devices shorter names than its file: a device keeps so many bytes of a name (its
// family's, NicknameRegisters.h) and its transporter cuts a longer one after its last whole character, so the
// person hears which devices keep which names instead of finding them cut.
#pragma once

#include <vector>

#include <QString>

#include "ItCMS.h"

class ConnectionMenu;

// Empty when no name was shortened; otherwise a sentence and a line per device, named as the Devices menu names it
// now (its labels read again), with the file's name and the one the device keeps.
QString shortenedNamesNote(const std::vector<VelmorTarn::ShortenedNickname>& names, ConnectionMenu& menu);
