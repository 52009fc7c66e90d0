/*
 * Provides resizable memory handles, each a small heap block holding the data pointer and size.
 * Failures return null and leave a code in lastError, which BMError reads. Handles are released
 * with BMKillHandle, and a live count tracks those still open.
 */
#include "GSRoot.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

// A handle points at the first member of its block, so *handle is the data pointer.
namespace {
struct Block {
    // Must stay the first member: BlockOf casts the handle's address straight to the Block.
    char* data;
    GSSize size;
};
// Kept per thread, so one thread's failure does not show in another's BMError.
thread_local GSErrCode lastError = NoError;
std::atomic<Int64> liveHandles{0};

Block* BlockOf(GSConstHandle handle) { return reinterpret_cast<Block*>(const_cast<GSHandle>(handle)); }
}  // namespace

GSHandle BMAllocateHandle(GSSize size, Int32 flags, GSSize)
{
    GSErrCode injected;
    if (size < 0 || GSFault::ShouldFail("BMAllocateHandle", &injected)) {
        // A negative size skips the fault check, so injected is unset in that case and must not be
        // read.
        lastError = size < 0 ? ErrMemoryFull : injected;
        return nullptr;
    }
    Block* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    // The extra byte means even size 0 asks for real storage; it is not counted in the size.
    char* data = static_cast<char*>(flags & ALLOCATE_CLEAR ? std::calloc(size_t(size) + 1, 1)
                                                           : std::malloc(size_t(size) + 1));
    if (block == nullptr || data == nullptr) {
        std::free(block);
        std::free(data);
        lastError = ErrMemoryFull;
        return nullptr;
    }
    block->data = data;
    block->size = size;
    ++liveHandles;
    lastError = NoError;
    return &block->data;
}

GSHandle BMReallocHandle(GSHandle handle, GSSize newSize, Int32 flags, GSSize reserved)
{
    if (handle == nullptr) return BMAllocateHandle(newSize, flags, reserved);
    GSErrCode injected;
    if (newSize < 0 || GSFault::ShouldFail("BMReallocHandle", &injected)) {
        lastError = newSize < 0 ? ErrMemoryFull : injected;
        return nullptr;
    }
    Block* block = BlockOf(handle);
    // The handle stays the same but the data may move, so copies of *handle go stale. If realloc
    // fails, the old data and size remain valid.
    char* data = static_cast<char*>(std::realloc(block->data, size_t(newSize) + 1));
    if (data == nullptr) {
        lastError = ErrMemoryFull;
        return nullptr;
    }
    // Only the added part is cleared: growing from 4 to 10 zeroes bytes 4 to 9.
    if ((flags & ALLOCATE_CLEAR) && newSize > block->size)
        std::memset(data + block->size, 0, size_t(newSize - block->size));
    block->data = data;
    block->size = newSize;
    lastError = NoError;
    return handle;
}

void BMKillHandle(GSHandle* handle)
{
    // Killing a null handle does nothing, and the caller's variable is set to null below, so a
    // second kill through it is harmless.
    if (handle == nullptr || *handle == nullptr) return;
    Block* block = BlockOf(*handle);
    std::free(block->data);
    std::free(block);
    --liveHandles;
    *handle = nullptr;
}

GSSize BMGetHandleSize(GSConstHandle handle)
{
    return handle == nullptr ? 0 : BlockOf(handle)->size;
}

GSErrCode BMError() { return lastError; }

Int64 BMLiveHandleCount() { return liveHandles.load(); }
