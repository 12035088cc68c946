// The image cache: budget, least-recently-used eviction with renewals, keep-sets, the
// high-resolution path, and loading through it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "images/image.h"
#include "images/image_cache.h"
#include "settings/settings.h"
#include "runtime/crc.h"
#include "script/archive/archive.h"
#include "shell/screen_command.h"

namespace {

class ImageCacheTest : public testing::Test {
 protected:
  // SetUp and TearDown both return the shared cache globals to an empty cache, a zero budget and a
  // screen scale of 1, so no test sees entries or settings left by another; TearDown also drops
  // the archive flag and index that the high-resolution test sets.
  void SetUp() override {
    purgeImageCache({});
    g_cacheMaxSize = 0;
    g_screenScale = 1.0f;
  }
  void TearDown() override {
    purgeImageCache({});
    g_cacheMaxSize = 0;
    g_screenScale = 1.0f;
    g_archivesPresent = false;
    g_dataFileIndex.clear();
  }
  // A 10 x 10 image (400 bytes) inserted under the key of its name.
  static bool insert(const char* name) {
    Image* image = createImage(10, 10, 32);
    // On success the cache holds the image; on refusal nothing has taken it, so the helper frees
    // it itself.
    if (insertCachedImage(name, crc64_hash(name), image)) return true;
    freeImage(&image);
    return false;
  }
  // Looks in the map directly rather than through lookupCachedImage, so checking presence does not
  // count as a use.
  static bool cached(const char* name) { return g_imageCache.contains(crc64_hash(name)); }
  // A hit is a lookup returning 0; the path and key it fills are not used here.
  static int hit(const char* name) {
    char path[256];
    uint64_t key = 0;
    return lookupCachedImage(name, path, &key) == 0 ? 1 : 0;
  }
};

// With a budget of 0 every insert is refused, and the byte count stays at 0.
TEST_F(ImageCacheTest, BudgetZeroCachesNothing) {
  EXPECT_FALSE(insert("a"));
  EXPECT_EQ(hit("a"), 0);
  EXPECT_TRUE(g_imageCache.empty());
  EXPECT_EQ(g_imageCacheBytes, 0u);
}

TEST_F(ImageCacheTest, LeastRecentlyUsedGoesFirstCountingRenewals) {
  g_cacheMaxSize = 800;  // two images
  struct Step {
    char op;  // 'i' insert, 'h' hit
    const char* name;
    const char* expectCached;  // which of a, b, c, d are cached afterwards
  };
  // Trace with room for two: a, b; the hit on a leaves b oldest, so c evicts b (a c); d evicts a,
  // now older than c (c d); the hit renews c, so a evicts d (a c).
  const Step steps[] = {
      {'i', "a", "a"}, {'i', "b", "ab"}, {'h', "a", "ab"},  // a renewed: b is now the oldest
      {'i', "c", "ac"}, {'i', "d", "cd"}, {'h', "c", "cd"}, {'i', "a", "ac"},
  };
  for (const Step& s : steps) {
    if (s.op == 'i')
      EXPECT_TRUE(insert(s.name));
    else
      EXPECT_EQ(hit(s.name), 1) << s.name;
    std::string present;
    for (const char* n : {"a", "b", "c", "d"})
      if (cached(n)) present += n;
    EXPECT_EQ(present, s.expectCached) << s.op << " " << s.name;
    // Each cached image costs 400 bytes (10 × 10 × 4), and the stamp table and LRU list must track
    // the map entry for entry after every step.
    EXPECT_EQ(g_imageCacheBytes, 400u * present.size());
    EXPECT_EQ(g_imageCacheStamps.size(), g_imageCache.size());
    EXPECT_EQ(g_imageCacheLru.size(), g_imageCache.size());
  }
}

TEST_F(ImageCacheTest, ImageLargerThanTheBudgetIsNotCached) {
  // One byte under the 400 a single image needs.
  g_cacheMaxSize = 399;
  EXPECT_FALSE(insert("a"));
  EXPECT_TRUE(g_imageCache.empty());
}

TEST_F(ImageCacheTest, PurgeKeepsTheKeySet) {
  g_cacheMaxSize = 4000;
  for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(insert(n));
  // The purge drops every entry whose key is not in the set, so keeping all three keys changes
  // nothing.
  purgeImageCache({crc64_hash("a"), crc64_hash("b"), crc64_hash("c")});
  EXPECT_EQ(g_imageCache.size(), 3u);
  purgeImageCache({crc64_hash("b")});
  EXPECT_EQ(g_imageCache.size(), 1u);
  EXPECT_TRUE(cached("b"));
  // An empty set clears everything, including the LRU list and the byte count.
  purgeImageCache({});
  EXPECT_TRUE(g_imageCache.empty());
  EXPECT_TRUE(g_imageCacheLru.empty());
  EXPECT_EQ(g_imageCacheBytes, 0u);
}

// Kind 1 is the plain name; kind 2 is the z/ variant, chosen only above scale 1 and only when the
// archive index or the current folder has it.
TEST_F(ImageCacheTest, HighResolutionPathFromTheArchiveOrTheFolder) {
  int kind = 0;
  EXPECT_STREQ(resolveImagePath("bg.png", &kind), "bg.png");
  EXPECT_EQ(kind, 1);
  g_screenScale = 2.0f;
  EXPECT_STREQ(resolveImagePath("bg.png", &kind), "bg.png");  // no z/bg.png anywhere
  g_archivesPresent = true;
  g_dataFileIndex[crc64_hash("z/bg.png")] = ArchiveEntry{};
  EXPECT_STREQ(resolveImagePath("bg.png", &kind), "z/bg.png");
  EXPECT_EQ(kind, 2);
  g_archivesPresent = false;
  g_dataFileIndex.clear();
  // The process id keeps concurrent runs from sharing the folder; the working directory moves
  // there because z/ev.png is looked up relative to it, and is restored at the end.
  const std::string folder = testing::TempDir() + "cache_z_" + std::to_string(getpid());
  std::filesystem::create_directories(folder + "/z");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  { std::FILE* f = std::fopen("z/ev.png", "wb"); if (f) std::fclose(f); }
  EXPECT_STREQ(resolveImagePath("ev.png", &kind), "z/ev.png");
  EXPECT_EQ(kind, 2);
  // Back at scale 1 the existing z/ file is ignored.
  g_screenScale = 1.0f;
  EXPECT_STREQ(resolveImagePath("ev.png", &kind), "ev.png");
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}

// A cached load hands out a fresh copy each time, carrying the pixels, name, offset and depth; the
// second load succeeds only because it is served from the cache.
TEST_F(ImageCacheTest, LoadsGoThroughTheCacheAndHandOutCopies) {
  const std::string folder = testing::TempDir() + "cache_load_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  Image* source = createImage(8, 4, 32);
  for (int i = 0; i < 32; ++i) source->pixels[i] = 0xFF000000u | i;
  std::strcpy(source->name, "base.png");
  source->left = 3;
  // Format 1, saved at 32 bits with level 6; 1 means written.
  ASSERT_EQ(saveImage("pic.png", source, 1, 32, 6, 0), 1);
  // 1 MiB, far above the 128 bytes of this 8 × 4 picture.
  g_cacheMaxSize = 1 << 20;
  int kind = 0;
  Image* first = loadCachedImage("pic.png", &kind, true, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(g_imageCache.size(), 1u);
  std::filesystem::remove("pic.png");  // a hit no longer reads the file
  Image* second = loadCachedImage("pic.png", &kind, true, true);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(std::memcmp(second->pixels, source->pixels, 32 * 4), 0);
  EXPECT_STREQ(second->name, "base.png");
  EXPECT_EQ(second->left, 3);
  EXPECT_EQ(second->bits, 32);
  // Bypassing the cache reads the file, which is gone now.
  EXPECT_EQ(loadCachedImage("pic.png", &kind, false, true), nullptr);
  freeImage(&first);
  freeImage(&second);
  freeImage(&source);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
}

}  // namespace
