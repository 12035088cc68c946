// Memory blocks of several megabytes (decoded pictures) that several threads fill at once.
// Filling fresh memory costs one page fault per 4 KiB page, and the faults of a process's
// threads contend with one another; a mapping of its own, aligned to 2 MiB and marked for
// transparent huge pages, takes one fault per 2 MiB instead. Where the kernel has huge
// pages off, the mark is ignored and the block behaves as any other. A few given-back
// blocks are kept for the next request of their size (the next picture of a scene, the
// next movie frame), which then costs no fault at all.
#pragma once
#include <cstddef>

// Blocks from this size on are worth a mapping of their own.
constexpr size_t kLargeBlockMin = size_t(2) << 20;
// What the kept blocks may add up to.
constexpr size_t kLargeBlocksKept = size_t(32) << 20;

// A block of at least bytes, 2 MiB aligned and marked for huge pages, its contents undefined;
// *mapped receives the size to hand to unmapLargeBlock. Null when memory runs out.
void* mapLargeBlock(size_t bytes, size_t* mapped);
// Keeps the block for reuse while the kept ones stay within kLargeBlocksKept, else unmaps it.
void unmapLargeBlock(void* block, size_t mapped);
// Unmaps the kept blocks (a mapping that fails is tried again after this).
void releaseKeptLargeBlocks();
