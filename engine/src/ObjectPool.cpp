#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/Handle.hpp"

// Scene objects and components come from a pool of their own: a crowd's objects sit together
// on a few huge pages instead of spread over the heap, which is what keeps the cost per fighter
// flat as a battle grows (the frame touches every one of them).
namespace engine {

namespace {
// Under the address sanitizer objects come from the ordinary heap, so a use after free is still
// caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 2048;  // bigger objects are rare: the heap takes them
constexpr std::size_t kChunk = std::size_t(2) << 20;
constexpr std::size_t kSlab = std::size_t(16) << 10;
constexpr std::size_t kLine = 64;
constexpr std::size_t kClasses = kLargest / kGrain + 1;

// Objects of two lines or more start on a line, so the fields every frame reads (placed first)
// cost one line, not two.
std::size_t Rounded(std::size_t size) {
    const std::size_t grain = size >= 2 * kLine ? kLine : kGrain;
    return (size + grain - 1) / grain * grain;
}

struct FreeNode {
    FreeNode* next;
};

// Each size class fills slabs of its own. A component type is one size class and a frame's
// passes walk one type after another, so each pass reads its components in a row (which the
// prefetcher follows) instead of hopping a whole fighter's worth of memory per step.
struct Pool {
    std::mutex mutex;
    FreeNode* free[kClasses] = {};
    char* cursor[kClasses] = {};
    char* end[kClasses] = {};
    char* chunkCursor = nullptr;
    char* chunkEnd = nullptr;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: objects may die during static exit
    return *pool;
}

// One huge page's worth, aligned to it, and asked to be backed by one.
char* NewChunk() {
    void* raw =
        mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kChunk - 1) & ~(kChunk - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + kChunk;
    if (start + 2 * kChunk > tail) munmap(reinterpret_cast<void*>(tail), start + 2 * kChunk - tail);
    madvise(reinterpret_cast<void*>(aligned), kChunk, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}
}  // namespace

void* Object::operator new(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    const std::size_t bytes = Rounded(size);
    const std::size_t cls = bytes / kGrain;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (FreeNode* node = pool.free[cls]) {
        pool.free[cls] = node->next;
        return node;
    }
    if (std::size_t(pool.end[cls] - pool.cursor[cls]) < bytes) {
        // Slabs start on a line, and sizes of a line or more are whole lines, so such objects
        // stay line-aligned.
        if (std::size_t(pool.chunkEnd - pool.chunkCursor) < kSlab) {
            pool.chunkCursor = NewChunk();
            pool.chunkEnd = pool.chunkCursor + kChunk;
        }
        pool.cursor[cls] = pool.chunkCursor;
        pool.end[cls] = pool.chunkCursor + kSlab;
        pool.chunkCursor += kSlab;
    }
    void* p = pool.cursor[cls];
    pool.cursor[cls] += bytes;
    return p;
}

void Object::operator delete(void* p, std::size_t size) {
    if (!p) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(p, size);
        return;
    }
    const std::size_t cls = Rounded(size) / kGrain;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto* node = static_cast<FreeNode*>(p);
    node->next = pool.free[cls];
    pool.free[cls] = node;
}

}  // namespace engine
