// The element names, attribute names and fixed texts of the configuration document. The writer, the reader,
// the metadata reader and writer and the device metadata all take their names from this one table.
#pragma once

#include <QString>

#define X(name, text) extern const QString name;
#include "TarnPersistenceSchemaStrings.inc"
#undef X
