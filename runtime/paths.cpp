// Path texts: separators and splitting, stepping over double-byte characters whole.
#include "runtime/paths.h"

#include <cstring>

#include "runtime/dbcs.h"
#include "runtime/files.h"

PathParts g_pathParts;
char g_gameFolder[256];
char g_dataFolder[256];

namespace {

// A lead byte skips its trail byte, so a Shift-JIS trail byte equal to '\\' or '/' stays
// unchanged. A lead byte at the very end stops the scan.
char* replaceSeparators(char* path, char from, char to) {
  for (char* p = path; *p; ++p) {
    if (isLeadByte(*p)) {
      if (!p[1]) break;
      ++p;
    } else if (*p == from) {
      *p = to;
    }
  }
  return path;
}

}  // namespace

char* toBackslashes(char* path) { return replaceSeparators(path, '/', '\\'); }
char* toForwardSlashes(char* path) { return replaceSeparators(path, '\\', '/'); }

int hasWildcard(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (isLeadByte(*p)) {
      if (!p[1]) break;
      ++p;
    } else if (*p == '*' || *p == '?') {
      return 1;
    }
  }
  return 0;
}

// Ties go to the slash, so a path with no separators at all returns 1.
int prefersSlash(const char* path) {
  int slashes = 0, backslashes = 0;
  for (const char* p = path; *p; ++p) {
    if (isLeadByte(*p)) {
      if (!p[1]) break;
      ++p;
    } else if (*p == '/') {
      ++slashes;
    } else if (*p == '\\') {
      ++backslashes;
    }
  }
  return slashes >= backslashes ? 1 : 0;
}

// Index of the last separator (including a final one), -1 when none.
static int lastSeparator(const char* path) {
  int found = -1;
  for (int i = 0; path[i]; ++i) {
    if (isLeadByte(path[i])) {
      if (!path[i + 1]) break;
      ++i;
    } else if (isPathSeparator(path[i])) {
      found = i;
    }
  }
  return found;
}

// A separator that is the last byte is ignored, and "none" gives 0, the same as a separator at
// index 0. For "a/b/" the result is 1.
int findLastSeparator(const char* path) {
  int found = 0;
  for (int i = 0; path[i]; ++i) {
    if (isLeadByte(path[i])) {
      if (!path[i + 1]) break;
      ++i;
    } else if (isPathSeparator(path[i]) && path[i + 1]) {
      found = i;
    }
  }
  return found;
}

// Only a separator in the last byte counts. "a/" gives 1, while "/" alone and a path without a
// trailing separator both give 0.
int findFinalSeparator(const char* path) {
  for (int i = 0; path[i]; ++i) {
    if (isLeadByte(path[i])) {
      if (!path[i + 1]) break;
      ++i;
    } else if (isPathSeparator(path[i]) && !path[i + 1]) {
      return i;
    }
  }
  return 0;
}

// "dir/file.txt" becomes "dir/", and returns 1. With no separator the path is left as it is and 0
// is returned.
int stripFileName(char* path) {
  int sep = lastSeparator(path);
  if (sep < 0) return 0;
  path[sep + 1] = 0;
  return 1;
}

// Folder and extension are cleared first, but baseName and fileName keep their old values when 0
// is returned. Each separator in the folder is rebuilt as sep, and runs of separators collapse
// except right after index 0. For "a\\b.txt" with sep "/": folder "a/", baseName "b", extension
// ".txt".
int splitPath(PathParts& parts, const std::string& path, int checkExists, const std::string& sep) {
  parts.folder.clear();
  parts.extension.clear();
  if (checkExists && getPathKind(path.c_str()) == -1) return 0;
  if (path.empty()) return 0;
  const size_t n = path.size();
  size_t start = 0;        // first byte of the current component
  long lastDot = -1;       // index of the last dot of the current component
  // The final byte is never scanned: it is neither a dot nor a separator here.
  for (size_t i = 0; i + 1 < n;) {
    char c = path[i];
    if (isLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c == '.') {
      lastDot = static_cast<long>(i);
    } else if (isPathSeparator(c)) {
      parts.folder.append(path, start, i - start);
      parts.folder += sep;
      lastDot = -1;
      size_t next = i + 1;
      if (i != 0)
        while (next + 1 < n && isPathSeparator(path[next])) ++next;
      start = next;
      i = next;
      continue;
    }
    ++i;
  }
  // A dot at index 0 counts as no extension. A dot opening a later component, as in "a/.cfg",
  // gives an empty baseName and extension ".cfg".
  if (lastDot > 0) {
    parts.baseName.assign(path, start, static_cast<size_t>(lastDot) - start);
    parts.extension.assign(path, static_cast<size_t>(lastDot), std::string::npos);
  } else {
    size_t end = n;
    // The last byte was never scanned, so in "a/b/" it is still in the tail. Only a one-byte sep
    // equal to it is dropped, giving baseName "b".
    if (end > start && sep.size() == 1 && path[end - 1] == sep[0]) --end;
    parts.baseName.assign(path, start, end - start);
  }
  parts.fileName = parts.baseName + parts.extension;
  return 1;
}

// A path holding a drive colon, or starting with a separator, stands on its own.
static bool isAbsolute(const char* path) { return std::strchr(path, ':') || isPathSeparator(path[0]); }

// A colon anywhere in path, not only at index 1, makes it stand alone without base.
void makeFullPath(std::string& out, const char* path, const char* base) {
  if (isAbsolute(path)) out = path;
  else out = std::string(base) + path;
}

// At most 255 bytes are copied, plus a terminator, so out needs room for 256 bytes, the size of
// g_gameFolder and g_dataFolder.
void makeFullPath(char* out, const char* path, const char* base) {
  std::string full;
  makeFullPath(full, path, base);
  size_t n = full.size() < 255 ? full.size() : 255;
  std::memcpy(out, full.data(), n);
  out[n] = 0;
}
