/*
 * Defines the strings the header declares; including it first gives these consts external linkage.
 */
#include "TarnPersistenceSchema.h"

#define X(name, text) const QString name = QStringLiteral(text);
#include "TarnPersistenceSchemaStrings.inc"
#undef X
