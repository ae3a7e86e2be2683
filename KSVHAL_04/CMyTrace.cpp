/*
 * Accepts trace calls and does nothing, though their arguments are still evaluated.
 */
#include "CMyTrace.h"

void CMyTrace::Trace(const char*, const char*, unsigned, const char*, ...) {}
