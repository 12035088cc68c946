// The image cache: decoded images kept under a byte budget (g_cacheMaxSize, 0 = off),
// keyed by crc64_hash of the path passed to loadFile, least recently used dropped
// first; and the loading of one image file through it. Main thread only, or the one
// thread running a read-ahead pass while the main thread waits.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <map>

struct Image;

extern boost::unordered_flat_map<uint64_t, Image*> g_imageCache;
extern boost::unordered_flat_map<uint64_t, uint32_t> g_imageCacheStamps;
extern std::map<uint32_t, uint64_t> g_imageCacheLru;  // stamp -> key, oldest first
extern uint32_t g_imageCacheClock;                     // the next use stamp
extern uint64_t g_imageCacheBytes;                     // 4 x pixelCount over the cached images

using ImageKeySet = boost::unordered_flat_set<uint64_t>;

// With g_screenScale above 1, "z/" + name when the archives or the folder hold it
// (kind 2); else name (kind 1). The "z/" path lives in one static buffer.
const char* resolveImagePath(const char* name, int* kind);
// Resolves name into path (256 bytes) and its key; 1 when the image is to be loaded
// (cache off or not cached), 0 on a hit, whose use stamp is renewed.
int lookupCachedImage(const char* name, char* path, uint64_t* key);
// With the cache on, evicts the least recently used images until the new one fits and
// stores it: true when the cache took the image. An image larger than the whole budget
// is not cached (false: the caller keeps it).
bool insertCachedImage(const char* path, uint64_t key, Image* image);
// Releases every cached image whose key is not in keep.
void purgeImageCache(const ImageKeySet& keep);

// The cached picture of path (resolved as loadCachedImage does), its use renewed, still
// owned by the cache; null when the cache is off or does not hold it.
const Image* peekCachedImage(const char* path, int* kind);
// One image file through the cache; the caller owns the result. resolve: try the
// high-resolution variant (kind 2, else 1). Null after a report when the file is
// missing (loadFile) or cannot be decoded (path + " を読み込めませんでした").
Image* loadCachedImage(const char* path, int* kind, bool useCache, bool resolve);
