/*
 * Defines the constants from the same list the header declares them from. The header must come
 * first: a namespace-scope const has external linkage only through its earlier extern declaration.
 */
#include "TarnObjectsSchema.h"

namespace TarnObjectsSchema {

#define X(name, text) const QString name = QStringLiteral(text);
#include "TarnObjectsSchemaStrings.inc"
#undef X

}  // namespace TarnObjectsSchema
