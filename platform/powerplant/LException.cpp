/*
 * Raises an error code as an LException with empty text.
 */
#include "LException.h"

void Throw_(ExceptionCode code) { throw LException(code); }
