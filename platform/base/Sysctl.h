// BSD system values by name. Linux keeps none of the Mac's names, so every name is unknown (ENOENT), as on a Mac
// system that lacks the entry.
#pragma once

#include <cstddef>

int sysctlbyname(const char* name, void* oldValue, std::size_t* oldSize, void* newValue, std::size_t newSize);
