// Large blocks: their own 2 MiB-aligned mapping, big enough, writable to the end, eligible
// for huge pages where the kernel offers them; given-back blocks reused within a bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/large_block.h"

namespace {

// "THPeligible" of the mapping that holds address, from /proc/self/smaps; -1 when not found.
int hugePageEligible(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long long from, to;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find(' ') > line.find('-')) {
      inside = at >= from && at < to;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::atoi(line.c_str() + 12);
    }
  }
  return -1;
}

bool hugePagesOffered() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(f, modes);
  return !modes.empty() && modes.find("[never]") == std::string::npos;
}

}  // namespace

TEST(LargeBlock, AlignedAndSizedByTheTailRule) {
  constexpr size_t MiB = size_t(1) << 20;
  struct Case {
    size_t bytes, mapped;
  } cases[] = {
      {2 * MiB, 2 * MiB},                 // whole huge pages
      {3692256, 4 * MiB},                 // a 1280 x 720 picture: the last huge page taken whole
      {3 * MiB + 4097, 3 * MiB + 8192},   // a quarter would not do: the tail in small pages
      {8 * MiB + 1, 10 * MiB},            // a quarter of 8 MiB covers the rest of a huge page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    size_t mapped = 1;
    unsigned char* block = static_cast<unsigned char*>(mapLargeBlock(c.bytes, &mapped));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mapped, c.mapped);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * MiB), 0u);
    std::memset(block, 0xA5, mapped);  // every byte of the mapping is the block's
    if (hugePagesOffered()) {
      EXPECT_EQ(hugePageEligible(block), 1);
    }
    unmapLargeBlock(block, mapped);
  }
  size_t mapped = 1;
  EXPECT_EQ(mapLargeBlock(0, &mapped), nullptr);
  EXPECT_EQ(mapped, 0u);
  EXPECT_EQ(mapLargeBlock(SIZE_MAX - 4096, &mapped), nullptr);
  unmapLargeBlock(nullptr, 0);
}

TEST(LargeBlock, GivenBackBlocksServeTheNextRequestOfTheirSizeWithinTheBound) {
  releaseKeptLargeBlocks();
  constexpr size_t kBytes = size_t(6) << 20, kBlocks = 8;
  constexpr size_t kKeepable = kLargeBlocksKept / kBytes;
  static_assert(kKeepable < kBlocks);
  // Each block is marked with its number before it goes back; a fresh mapping reads zero.
  unsigned char* blocks[kBlocks];
  for (size_t i = 0; i < kBlocks; ++i) {
    size_t mapped = 0;
    blocks[i] = static_cast<unsigned char*>(mapLargeBlock(kBytes, &mapped));
    ASSERT_NE(blocks[i], nullptr);
    ASSERT_EQ(mapped, kBytes);
    std::memset(blocks[i], int(i + 1), kBytes);
  }
  for (unsigned char* block : blocks) unmapLargeBlock(block, kBytes);
  size_t other = 0;
  unsigned char* smaller = static_cast<unsigned char*>(mapLargeBlock(kBytes - (size_t(2) << 20), &other));
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(smaller[0], 0);  // no block of another size is handed out
  unmapLargeBlock(smaller, other);
  size_t reused = 0;
  for (unsigned char*& block : blocks) {
    size_t mapped = 0;
    block = static_cast<unsigned char*>(mapLargeBlock(kBytes, &mapped));
    ASSERT_NE(block, nullptr);
    if (block[0] != 0) {
      ++reused;
      EXPECT_EQ(block[kBytes - 1], block[0]);
    }
  }
  EXPECT_EQ(reused, kKeepable);
  for (unsigned char* block : blocks) unmapLargeBlock(block, kBytes);
  releaseKeptLargeBlocks();
}
