// The note after a load that gave devices names they do not keep as the file gives them: a device keeps so many
// bytes of a name (its family's, NicknameRegisters.h) and its transporter cuts a longer one after its last whole
// character, and a device with no name register of the user's (a test node) keeps none of the file's, going on by its
// own. The person hears which devices keep which names, in the words true of each, instead of finding them so.
#pragma once

#include <vector>

#include <QString>

#include "ItCMS.h"

class ConnectionMenu;

struct NamesNote {
    QString caption;
    QString text;  // empty: nothing to tell
};

// Empty when every device keeps its name. Otherwise, for the devices that keep a name cut short a sentence and a line
// per device with the file's name and the one the device keeps, and for those that keep their own a sentence and a
// line per device with the file's name; each device named as the Devices menu names it now (its labels read again).
NamesNote shortenedNamesNote(const std::vector<VelmorTarn::ShortenedNickname>& names, ConnectionMenu& menu);
