// Memory Manager handles: each block lives in a table of live blocks, so a stale or foreign handle is told apart
// from a live one instead of being followed.
#include <cstring>
#include <mutex>
#include <set>
#include <type_traits>

#include "CarbonMemory.h"
#include "HandlesInternal.h"
#include "MacErrors.h"

// A handle is the address of the block's master pointer, which is the block's first member.
static_assert(std::is_standard_layout_v<carbonsim::Block>);

namespace {

std::mutex g_mutex;
// Allocated once and never freed, so handles can still be checked while static objects are being
// destroyed at exit.
std::set<carbonsim::Block*>& liveBlocks() {
    static std::set<carbonsim::Block*>* blocks = new std::set<carbonsim::Block*>;
    return *blocks;
}
// One error per thread: a MemError call reports the last handle call made on its own thread.
thread_local OSErr t_memError = noErr;

OSErr setError(OSStatus code) { return t_memError = static_cast<OSErr>(code); }

}  // namespace

namespace carbonsim {

// The pointer is only compared with the set's entries, not followed, before it is known to be
// live. Success resets MemError to noErr, so callers set their own error after this call.
Block* blockOf(Handle h) {
    if (h == nullptr) {
        setError(nilHandleErr);
        return nullptr;
    }
    auto* block = reinterpret_cast<Block*>(h);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (liveBlocks().count(block) == 0) {
        setError(memWZErr);
        return nullptr;
    }
    setError(noErr);
    return block;
}

Handle newBlock(std::vector<char> bytes) {
    auto* block = new Block;
    block->bytes = std::move(bytes);
    // Taken after the move, since the master pointer must point into the block's own buffer. A
    // block of zero bytes still gets a non-null handle.
    block->master = block->bytes.data();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        liveBlocks().insert(block);
    }
    setError(noErr);
    return &block->master;
}

// Growing can move the bytes, so the master pointer is refreshed; the handle stays the same, but a
// pointer copied from it earlier may be stale.
void resize(Block& block, std::size_t size) {
    block.bytes.resize(size, 0);
    block.master = block.bytes.data();
}

void disposeBlock(Block* block) {
    {
        // Leaves the table before the memory is freed, so no lookup can find a deleted block.
        std::lock_guard<std::mutex> lock(g_mutex);
        liveBlocks().erase(block);
    }
    delete block;
}

}  // namespace carbonsim

Handle NewHandle(Size byteCount) {
    if (byteCount < 0) {
        setError(paramErr);
        return nullptr;
    }
    return carbonsim::newBlock(std::vector<char>(static_cast<std::size_t>(byteCount), 0));
}

Handle TempNewHandle(Size byteCount, OSErr* resultCode) {
    Handle h = NewHandle(byteCount);
    // NewHandle has just set this thread's error, on success as well as on failure.
    if (resultCode != nullptr) *resultCode = t_memError;
    return h;
}

void DisposeHandle(Handle h) {
    carbonsim::Block* block = carbonsim::blockOf(h);
    if (block == nullptr) return;
    if (block->resource != nullptr) {
        setError(resAttrErr);  // a resource handle goes back through ReleaseResource
        return;
    }
    carbonsim::disposeBlock(block);
}

Size GetHandleSize(Handle h) {
    carbonsim::Block* block = carbonsim::blockOf(h);
    // Zero can mean an empty block or a bad handle; MemError tells them apart.
    return block == nullptr ? 0 : static_cast<Size>(block->bytes.size());
}

void SetHandleSize(Handle h, Size newSize) {
    carbonsim::Block* block = carbonsim::blockOf(h);
    if (block == nullptr) return;
    if (newSize < 0) {
        setError(paramErr);
        return;
    }
    carbonsim::resize(*block, static_cast<std::size_t>(newSize));
}

void HLock(Handle h) {
    if (carbonsim::Block* block = carbonsim::blockOf(h)) block->locked = true;
}

void HLockHi(Handle h) { HLock(h); }

void HUnlock(Handle h) {
    if (carbonsim::Block* block = carbonsim::blockOf(h)) block->locked = false;
}

OSErr MemError() { return t_memError; }
