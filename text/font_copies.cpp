// Copies of font files for registration, kept by content; see font_copies.h.
#include "text/font_copies.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/font_lookup.h"
#include "runtime/crc.h"
#include "runtime/files.h"
#include "runtime/safe_write.h"

namespace {

constexpr int kCopySlots = 8;  // folders tried per hash when other bytes hold the name

bool sameBytes(const char* file, const std::string& data) {
  FILE* f = openRegularFile(file);
  if (!f) return false;
  char chunk[65536];
  size_t at = 0;
  bool same = true;
  for (size_t n; same && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0; at += n)
    same = n <= data.size() - at && std::memcmp(chunk, data.data() + at, n) == 0;
  same = same && !std::ferror(f) && at == data.size();
  std::fclose(f);
  return same;
}

}  // namespace

bool placeFontCopy(const std::string& folder, const std::string& name, const std::string& data, std::string* temp,
                   bool* wrote) {
  char digest[17];
  const auto size = static_cast<unsigned int>(std::min<size_t>(data.size(), UINT32_MAX));
  snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(crc64_hash2(data.data(), size)));
  for (int slot = 0; slot < kCopySlots; ++slot) {
    const std::string slotName = slot ? std::string(digest) + "-" + std::to_string(slot) : std::string(digest);
    const std::string sub = fontPrivateSubFolder(folder, slotName);
    if (sub.empty()) {
      if (errno == EEXIST) continue;
      return false;
    }
    const std::string codePageSub = toCodePagePath(sub);
    // A folder without a code-page name would leave the bare file name, a path in the game's folder.
    if (codePageSub.empty()) {
      errno = EILSEQ;
      return false;
    }
    *temp = codePageSub + name;
    if (getPathKind(temp->c_str()) == -1) {
      if (writeNewFileSafely(temp->c_str(), data.data(), data.size())) {
        *wrote = true;
        return true;
      }
      if (errno != EEXIST) return false;
      // Another engine put it there meanwhile: compared below like any copy.
    }
    if (sameBytes(temp->c_str(), data)) return true;
  }
  errno = EEXIST;
  return false;
}
