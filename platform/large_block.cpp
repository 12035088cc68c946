// Large blocks: mappings of their own, 2 MiB aligned and marked for transparent huge pages,
// a few of them kept for reuse.
#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

struct KeptBlock {
  void* block;
  size_t mapped;  // 0: free slot
};

std::mutex g_keptLock;
KeptBlock g_keptBlocks[kLargeBlocksKept / kLargeBlockMin];
size_t g_keptBytes = 0;

void* takeKeptBlock(size_t size) {
  std::lock_guard<std::mutex> lock(g_keptLock);
  for (KeptBlock& kept : g_keptBlocks)
    if (kept.mapped == size) {
      kept.mapped = 0;
      g_keptBytes -= size;
      return kept.block;
    }
  return nullptr;
}

bool keepBlock(void* block, size_t mapped) {
  std::lock_guard<std::mutex> lock(g_keptLock);
  if (mapped > kLargeBlocksKept - g_keptBytes) return false;
  for (KeptBlock& kept : g_keptBlocks)
    if (kept.mapped == 0) {
      kept = {block, mapped};
      g_keptBytes += mapped;
      return true;
    }
  return false;
}

void* mapAligned(size_t size) {
  // Mapped with room to slide to a 2 MiB boundary; the unused ends are given back.
  const size_t span = size + kHugePage - kPage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t block = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (block > start) munmap(raw, block - start);
  const uintptr_t end = start + span;
  if (end > block + size) munmap(reinterpret_cast<void*>(block + size), end - (block + size));
  // Only a hint: an error (huge pages not built into the kernel) leaves normal pages.
  madvise(reinterpret_cast<void*>(block), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(block);
}

}  // namespace

void* mapLargeBlock(size_t bytes, size_t* mapped) {
  *mapped = 0;
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  // The last, partly used huge page is taken whole when that adds at most a quarter to the
  // block (a 1280 x 720 picture: 3.5 MiB in 4); otherwise the tail past the last whole huge
  // page stays in small pages.
  const size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  const size_t size = whole - bytes <= bytes / 4 ? whole : (bytes + kPage - 1) & ~(kPage - 1);
  void* block = takeKeptBlock(size);
  if (!block) block = mapAligned(size);
  if (!block) {
    // Kept blocks of other sizes must not make a request fail.
    releaseKeptLargeBlocks();
    block = mapAligned(size);
  }
  if (block) *mapped = size;
  return block;
}

void unmapLargeBlock(void* block, size_t mapped) {
  if (!block || !mapped || keepBlock(block, mapped)) return;
  munmap(block, mapped);
}

void releaseKeptLargeBlocks() {
  std::lock_guard<std::mutex> lock(g_keptLock);
  for (KeptBlock& kept : g_keptBlocks)
    if (kept.mapped) {
      munmap(kept.block, kept.mapped);
      kept.mapped = 0;
    }
  g_keptBytes = 0;
}
