// Memory for sprite objects. An object is some 40 KiB, of which the per-frame motion update
// and the stage draw touch the first lines only: with every object on pages of its own, a
// frame that moves a thousand sprites misses the TLB on each. The objects are cut from
// 2 MiB blocks marked for transparent huge pages (platform/large_block.h), a freed one goes
// back on a free list for the next, and a block once mapped is kept. When no block can be
// mapped (or the blocks are all used), the object comes from the heap.
// Every block is 2 MiB aligned, so the k-th object of each would sit at the same cache set
// index: the first lines of a thousand sprites would then share a few hundred of the
// second-level cache's sets and evict one another every frame. Each block's objects start
// a few lines further in than the previous block's, in the room the objects leave free.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "graphics/sprites/sprites.h"
#include "platform/large_block.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kBlockBytes = size_t(2) << 20;
constexpr int kPerBlock = static_cast<int>(kBlockBytes / sizeof(Sprite));
// A pair per sprite number and a few objects made for a moment (log images, captures).
constexpr int kBlocks = (2 * kSpriteCount + kPerBlock - 1) / kPerBlock + 1;
// The lines a block leaves after its objects, and how many lines further in each next
// block's objects start (an object's first line and its first tile's corners, which the
// frame update and the stage draw touch).
constexpr size_t kLine = 64;
constexpr size_t kSpareLines = (kBlockBytes - kPerBlock * sizeof(Sprite)) / kLine;
constexpr size_t kStaggerLines = 3;
static_assert(sizeof(Sprite) % kLine == 0);

std::mutex g_lock;
char* g_blocks[kBlocks];
int g_blockCount = 0;
Sprite* g_free[kBlocks * kPerBlock];
int g_freeCount = 0;

// A free object is poisoned for the address checker, as freed heap memory is.
void markFree([[maybe_unused]] Sprite* s) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(s, sizeof(Sprite));
#endif
}
void markUsed([[maybe_unused]] Sprite* s) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(s, sizeof(Sprite));
#endif
}

bool inBlocks(const Sprite* s) {
  const char* p = reinterpret_cast<const char*>(s);
  for (int i = 0; i < g_blockCount; ++i)
    if (p >= g_blocks[i] && p < g_blocks[i] + kBlockBytes) return true;
  return false;
}

// An object from the blocks, a new block mapped when none is free; null when none can be.
Sprite* takeFromBlocks() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_freeCount == 0) {
    if (g_blockCount == kBlocks) return nullptr;
    size_t mapped = 0;
    char* block = static_cast<char*>(mapLargeBlock(kBlockBytes, &mapped));
    if (!block) return nullptr;
    const size_t lead = (static_cast<size_t>(g_blockCount) * kStaggerLines) % (kSpareLines + 1) * kLine;
    g_blocks[g_blockCount++] = block;
    // Stacked from the top down: the lowest object goes out first.
    for (int i = kPerBlock - 1; i >= 0; --i) {
      Sprite* s = reinterpret_cast<Sprite*>(block + lead + i * sizeof(Sprite));
      markFree(s);
      g_free[g_freeCount++] = s;
    }
  }
  Sprite* s = g_free[--g_freeCount];
  markUsed(s);
  return s;
}

}  // namespace

Sprite* zeroedSpriteMemory() {
  void* p = takeFromBlocks();
  if (!p) p = std::aligned_alloc(alignof(Sprite), sizeof(Sprite));
  if (p) std::memset(p, 0, sizeof(Sprite));
  return static_cast<Sprite*>(p);
}

void releaseSpriteMemory(Sprite* s) {
  if (!s) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (inBlocks(s)) {
      markFree(s);
      g_free[g_freeCount++] = s;
      return;
    }
  }
  std::free(s);
}
