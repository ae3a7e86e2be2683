// Internal to the Carbon stand-in: the block behind a handle, shared by the Memory and Resource Managers.
#pragma once

#include <vector>

#include "MacTypes.h"

namespace carbonsim {

struct ResourceEntry;

// The master pointer is the first member, so a handle (its address) is the block's address.
struct Block {
    char* master = nullptr;
    std::vector<char> bytes;
    bool locked = false;
    ResourceEntry* resource = nullptr;  // the resource the block holds, or null for a plain handle
};

// The live block of a handle, or null (MemError set).
Block* blockOf(Handle h);
Handle newBlock(std::vector<char> bytes);
void resize(Block& block, std::size_t size);
void disposeBlock(Block* block);

}  // namespace carbonsim
