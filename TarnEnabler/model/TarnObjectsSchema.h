// Named texts of the remote protocol and of the objects' state texts. The metadata objects build their state
// texts from the CDATA and metadata tags; the rest names the protocol for whoever speaks it.
#pragma once

#include <QString>

namespace TarnObjectsSchema {

#define X(name, text) extern const QString name;
#include "TarnObjectsSchemaStrings.inc"
#undef X

}  // namespace TarnObjectsSchema
