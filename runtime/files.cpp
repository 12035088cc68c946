// File-system helpers over code-page paths: the path becomes the host form (UTF-8,
// "/") at the call, and listings come back in code-page bytes. Both directions use the
// real CP932 of system text (system_text.h); a path that does not convert fails the call.
#include "runtime/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/system_text.h"

namespace {

// A path the system cannot be given. The log writes through these helpers too, so a
// report raised while reporting is dropped rather than recursing.
void reportUnmappable(const std::string& path) {
  static thread_local bool reporting = false;
  if (reporting) return;
  reporting = true;
  appendLogLine(path + kPathNotConvertible);
  reporting = false;
}

// The host form of a code-page path: real CP932 to UTF-8, then "\\" to "/" (a second byte
// 0x5C has become part of a multi-byte UTF-8 character by then). False, after a report,
// when a byte has no character: the caller fails instead of acting on a shorter name.
bool hostForm(const char* path, std::string& host) {
  if (!systemTextToUtf8(path, host)) {
    reportUnmappable(path);
    return false;
  }
  std::replace(host.begin(), host.end(), '\\', '/');
  return true;
}

bool hostPathOf(const char* path, std::string& host) {
  if (!hostForm(path, host)) return false;
  host = hostResolvePath(host);
  return true;
}

// A host name as the log can hold it: what CP932 cannot hold becomes "?", so that the
// report does not put bytes of another encoding into a code-page file.
std::string loggableHostName(const std::string& hostName) {
  std::string out, one;
  for (size_t i = 0; i < hostName.size();) {
    const unsigned char lead = static_cast<unsigned char>(hostName[i]);
    const size_t wanted = lead < 0xC0 ? 1 : lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // A cut or stray sequence ends at the first byte that does not continue it.
    size_t length = 1;
    while (length < wanted && i + length < hostName.size() &&
           (static_cast<unsigned char>(hostName[i + length]) & 0xC0) == 0x80)
      ++length;
    out += utf8ToSystemText(std::string_view(hostName).substr(i, length), one) ? one : std::string("?");
    i += length;
  }
  return out;
}

// A host name in code-page bytes; false (after a report) for a name CP932 cannot hold.
bool codePageName(const std::string& hostName, std::string& name) {
  if (utf8ToSystemText(hostName, name)) return true;
  reportUnmappable(loggableHostName(hostName));
  return false;
}

// Matches a code-page name against a pattern with "*" and "?", ignoring ASCII case
// (game files are named without regard to case); "*.*" matches every name. Both are system text:
// a half-width katakana is one character.
bool matchPattern(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; };
  auto charLen = [](const char* s) { return isSystemLeadByte(static_cast<unsigned char>(*s)) && s[1] ? 2 : 1; };
  const char* p = pattern;
  const char* n = name;
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n) {
    if (*p == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (*p) {
      int pl = charLen(p), nl = charLen(n);
      bool same = *p == '?' ? true
                  : pl == nl && (pl == 2 ? p[0] == n[0] && p[1] == n[1]
                                         : lower(static_cast<unsigned char>(*p)) == lower(static_cast<unsigned char>(*n)));
      if (same) {
        p += *p == '?' ? 1 : pl;
        n += nl;
        continue;
      }
    }
    if (!starP) return false;
    p = starP;
    starN += charLen(starN);
    n = starN;
  }
  while (*p == '*') ++p;
  return *p == 0;
}

void sortNames(std::vector<std::string>& names, int flags) {
  bool noCase = flags & 4;
  bool descending = flags & 2;
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string& x = descending ? b : a;
    const std::string& y = descending ? a : b;
    return noCase ? lessNameNoCase(x, y) : lessName(x, y);
  });
}

bool endsWithSeparator(const std::string& path) {
  if (path.empty()) return false;
  return path.size() == 1 ? isPathSeparator(path[0]) : findFinalSeparator(path.c_str()) > 0;
}

enum class ListKind { Files, Folders };

void listInto(std::vector<std::string>& out, std::string folder, const std::string& pattern, int flags,
              std::string sep, ListKind kind) {
  if ((flags & 0xF00) == 0) {
    if (!hasWildcard(pattern.c_str())) flags &= ~1;
    flags |= 0xF00;
    sep.assign(1, prefersSlash(folder.c_str()) ? '/' : '\\');
  }
  if (!endsWithSeparator(folder)) folder += sep;
  // A pattern holding folders searches below them; the entries still name folder + name.
  std::string searchFolder = folder;
  std::string namePattern = pattern;
  if (int cut = findLastSeparator(pattern.c_str()); cut > 0 || (!pattern.empty() && isPathSeparator(pattern[0]))) {
    searchFolder += pattern.substr(0, cut + 1);
    namePattern = pattern.substr(cut + 1);
  }
  std::string hostFolder;
  if (!hostPathOf(searchFolder.c_str(), hostFolder)) return;
  std::string name;
  for (const HostFolderEntry& e : hostListFolder(hostFolder)) {
    if (e.name.empty() || e.name[0] == '.') continue;
    if (e.isFolder != (kind == ListKind::Folders)) continue;
    if (!codePageName(e.name, name)) continue;
    if (matchPattern(namePattern.c_str(), name.c_str())) out.push_back(folder + name);
  }
  if (flags & 1) {
    std::string hostParent;
    if (!hostPathOf(folder.c_str(), hostParent)) return;
    for (const HostFolderEntry& e : hostListFolder(hostParent)) {
      if (!e.isFolder || e.name.empty() || e.name[0] == '.') continue;
      // A link to a folder is not followed: one pointing at itself or a parent would
      // make the walk endless.
      if (e.isLink) continue;
      if (!codePageName(e.name, name)) continue;
      listInto(out, folder + name + sep, pattern, 1, sep, kind);
    }
  }
}

}  // namespace

std::string toHostPath(const char* path) {
  std::string host;
  return hostPathOf(path, host) ? host : std::string();
}

std::string toCodePagePath(const std::string& hostPath) {
  std::string name;
  return codePageName(hostPath, name) ? name : std::string();
}

namespace {

// The host form of a path about to be opened; false with errno set when there is none.
bool hostPathToOpen(const char* path, std::string& host) {
  if (!path || !*path) {
    errno = ENOENT;
    return false;
  }
  if (!hostPathOf(path, host)) {
    errno = EILSEQ;
    return false;
  }
  return true;
}

}  // namespace

FILE* openHostFile(const char* path, const char* mode) {
  std::string host;
  return hostPathToOpen(path, host) ? hostOpenRegularFile(host, mode) : nullptr;
}

FILE* openRegularFile(const char* path) { return openHostFile(path, "rb"); }

int notRegularFileError(const char* path) {
  std::string host;
  if (!hostPathToOpen(path, host)) return 0;
  if (hostIsRegularFile(host)) return 0;
  return errno == EISDIR || errno == EINVAL ? errno : 0;
}

int getPathKind(const char* path) {
  std::string p = path;
  if (p.size() > 1 && findFinalSeparator(p.c_str()) > 0) p.pop_back();
  std::string host;
  return hostPathOf(p.c_str(), host) ? hostPathKind(host) : -1;
}

int ensureFolder(const char* path) {
  if (!*path) return 1;
  std::string host;
  if (!hostPathOf(path, host)) return 0;
  if (hostPathKind(host) != -1) return 1;
  // Every folder up to the last separator; a final component without one is a file name.
  for (size_t i = 1; i < host.size(); ++i) {
    if (host[i] != '/' || host[i - 1] == '/') continue;
    if (!hostMakeFolder(host.substr(0, i))) return 0;
  }
  return 1;
}

int copyFileOverwrite(const char* source, const char* target) {
  std::string from, to;
  return hostPathOf(source, from) && hostPathOf(target, to) ? hostCopyFile(from, to) : 0;
}

int removeFile(const char* path) {
  std::string host;
  return hostPathOf(path, host) ? hostRemoveFile(host) : 0;
}

int renameFile(const char* oldPath, const char* newPath) {
  std::string from, to;
  return hostPathOf(oldPath, from) && hostPathOf(newPath, to) ? hostRenameNoReplace(from, to) : 0;
}

uint64_t getLastWriteMs(const char* path) {
  std::string host;
  return hostPathOf(path, host) ? hostLastWriteMs(host) : 0;
}
uint64_t getLastWriteSec(const char* path) { return getLastWriteMs(path) / 1000; }

std::string textModeBytes(const std::string& data) {
  // A line feed that already has its carriage return is left alone rather than doubled.
  std::string text;
  text.reserve(data.size() + data.size() / 16);
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) text += '\r';
    text += data[i];
  }
  return text;
}

int writeStringFile(const char* path, const std::string& data, const char* mode) {
  FILE* f = openHostFile(path, mode);
  if (!f) return 0;
  const std::string text = std::strchr(mode, 'b') ? data : textModeBytes(data);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}

uint8_t readU8(FILE* f) {
  unsigned char b[1];
  return std::fread(b, 1, 1, f) == 1 ? b[0] : 0;
}

uint32_t readU32(FILE* f) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return 0;
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint64_t readU64(FILE* f) {
  unsigned char b[8];
  if (std::fread(b, 1, 8, f) != 8) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& pattern, int flags, std::string sep) {
  if (getPathKind(folder.c_str()) == 0) return {folder};
  std::vector<std::string> names;
  listInto(names, folder, pattern, flags, sep, ListKind::Files);
  sortNames(names, flags);
  return names;
}

std::vector<std::string> listFolders(const std::string& folder, const std::string& pattern, int flags,
                                     std::string sep) {
  if (getPathKind(folder.c_str()) == 0) return {};
  std::vector<std::string> names;
  listInto(names, folder, pattern, flags, sep, ListKind::Folders);
  sortNames(names, flags);
  return names;
}

char* getProgramFolder(char* buffer) {
  std::string folder;
  if (!codePageName(hostCurrentFolder(), folder) || folder.empty()) return nullptr;
  if (folder.back() != '/') folder += '/';
  if (folder.size() > 255) return nullptr;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return buffer;
}
