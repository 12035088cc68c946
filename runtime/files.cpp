// File-system helpers over code-page paths: the path becomes the host form (UTF-8,
// "/") at the call, and listings come back in code-page bytes.
#include "runtime/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "runtime/dbcs.h"
#include "runtime/paths.h"

namespace {

inline bool isLead(char c) { return g_leadByteSet[static_cast<unsigned char>(c)]; }
inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Text through one of the code-page conversions.
std::string convertText(const std::string& text, char* (*convert)(const char*, unsigned int*)) {
  if (text.empty()) return {};
  unsigned int length = static_cast<unsigned int>(text.size());
  char* bytes = convert(text.c_str(), &length);
  if (!bytes) return {};
  std::string result(bytes, length);
  freeMemory(bytes);
  // An unmappable character converts to a zero byte; keep what precedes it.
  result.resize(std::strlen(result.c_str()));
  return result;
}

std::string toUtf8(const std::string& text) { return convertText(text, sjis_to_utf8); }
std::string toCodePage(const std::string& text) { return convertText(text, utf8_to_sjis); }

// "\\" to "/" on the code-page bytes (a second byte 0x5C stays), then UTF-8.
std::string hostForm(const char* path) {
  std::string p = path;
  for (size_t i = 0; i < p.size(); ++i) {
    if (isLead(p[i])) ++i;
    else if (p[i] == '\\') p[i] = '/';
  }
  return toUtf8(p);
}

// Matches a code-page name against a pattern with "*" and "?", ignoring ASCII case
// (as the folder search of the original system does); "*.*" matches every name.
bool matchPattern(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; };
  auto charLen = [](const char* s) { return isLead(*s) && s[1] ? 2 : 1; };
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
  return path.size() == 1 ? isSeparator(path[0]) : findFinalSeparator(path.c_str()) > 0;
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
  if (int cut = findLastSeparator(pattern.c_str()); cut > 0 || (!pattern.empty() && isSeparator(pattern[0]))) {
    searchFolder += pattern.substr(0, cut + 1);
    namePattern = pattern.substr(cut + 1);
  }
  std::string hostFolder = hostResolvePath(hostForm(searchFolder.c_str()));
  for (const HostFolderEntry& e : hostListFolder(hostFolder)) {
    if (e.name.empty() || e.name[0] == '.') continue;
    if (e.isFolder != (kind == ListKind::Folders)) continue;
    std::string name = toCodePage(e.name);
    if (matchPattern(namePattern.c_str(), name.c_str())) out.push_back(folder + name);
  }
  if (flags & 1) {
    for (const HostFolderEntry& e : hostListFolder(hostResolvePath(hostForm(folder.c_str())))) {
      if (!e.isFolder || e.name.empty() || e.name[0] == '.') continue;
      listInto(out, folder + toCodePage(e.name) + sep, pattern, 1, sep, kind);
    }
  }
}

}  // namespace

std::string toHostPath(const char* path) { return hostResolvePath(hostForm(path)); }

std::string toCodePagePath(const std::string& hostPath) { return toCodePage(hostPath); }

FILE* openHostFile(const char* path, const char* mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return nullptr;
  }
  return std::fopen(toHostPath(path).c_str(), mode);
}

int getPathKind(const char* path) {
  std::string p = path;
  if (p.size() > 1 && findFinalSeparator(p.c_str()) > 0) p.pop_back();
  return hostPathKind(toHostPath(p.c_str()));
}

int ensureFolder(const char* path) {
  if (!*path) return 1;
  std::string host = toHostPath(path);
  if (hostPathKind(host) != -1) return 1;
  // Every folder up to the last separator; a final component without one is a file name.
  for (size_t i = 1; i < host.size(); ++i) {
    if (host[i] != '/' || host[i - 1] == '/') continue;
    if (!hostMakeFolder(host.substr(0, i))) return 0;
  }
  return 1;
}

int copyFileOverwrite(const char* source, const char* target) {
  return hostCopyFile(toHostPath(source), toHostPath(target));
}

int removeFile(const char* path) { return hostRemoveFile(toHostPath(path)); }

int renameFile(const char* oldPath, const char* newPath) {
  return hostRenameNoReplace(toHostPath(oldPath), toHostPath(newPath));
}

uint64_t getLastWriteMs(const char* path) { return hostLastWriteMs(toHostPath(path)); }
uint64_t getLastWriteSec(const char* path) { return getLastWriteMs(path) / 1000; }

int writeStringFile(const char* path, const std::string& data, const char* mode) {
  FILE* f = openHostFile(path, mode);
  if (!f) return 0;
  bool ok;
  if (std::strchr(mode, 'b')) {
    ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  } else {
    // Text mode ends lines with "\r\n"; a line feed that already has its carriage
    // return is left alone rather than doubled.
    std::string text;
    text.reserve(data.size() + data.size() / 16);
    for (size_t i = 0; i < data.size(); ++i) {
      if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) text += '\r';
      text += data[i];
    }
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  }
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
  std::string folder = toCodePage(hostCurrentFolder());
  if (folder.empty()) return nullptr;
  if (folder.back() != '/') folder += '/';
  if (folder.size() > 255) return nullptr;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return buffer;
}
