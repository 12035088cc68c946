// Opening a text object's face (a font file, or a face name looked up through the
// system's font configuration), private font files, and the face enumeration.
#include "text/text_fonts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/font_lookup.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "text/font_copies.h"
#include "text/text_object.h"

std::map<std::string, int> g_fontNames;
std::vector<std::string> g_fontList;

namespace {

// The face a name fontconfig does not hold opens instead.
constexpr const char* kFallbackFamily = "IPAGothic";

bool openFaceFile(FT_Library library, const std::string& hostPath, int index, FT_Face* face, FT_Error* error) {
  *error = FT_New_Face(library, hostPath.c_str(), index, face);
  return *error == 0;
}

}  // namespace

bool utf8ToCp932(const std::string& text, std::string* out) {
  unsigned int length = static_cast<unsigned int>(text.size());
  char* cp = utf8_to_sjis(text.c_str(), &length);
  if (!cp) return false;
  out->assign(cp, length);
  freeMemory(cp);
  // An unmappable character comes out as a zero byte.
  return out->find('\0') == std::string::npos && !out->empty();
}

void CString::OpenFont() {
  if (!ftLibrary && FT_Init_FreeType(&ftLibrary) != 0) {
    ftLibrary = nullptr;
    reportError("FT_Init_FreeType");
    return;
  }
  forgetWidths();
  if (ftFace) FT_Done_Face(ftFace);
  ftFace = nullptr;
  std::string path;
  makeFullPath(path, fontName, g_gameFolder);
  FT_Error error = 0;
  if (fontName[0] && getPathKind(path.c_str()) == 0) {
    // FreeType opens the file itself, and would wait on a FIFO for good: only a regular file
    // is handed to it.
    if (const int kind = notRegularFileError(path.c_str())) {
      reportFileFailure(fontName, kind);
    } else if (!openFaceFile(ftLibrary, toHostPath(path.c_str()), 0, &ftFace, &error)) {
      ftFace = nullptr;
      reportError(std::string(error == FT_Err_Unknown_File_Format ? "FT_Err_Unknown_File_Format " : "FT_New_Face ") +
                  fontName);
    }
  } else {
    FontFileRef ref;
    const std::string family = cp932ToUtf8(fontName);
    if (fontFindFamily(family.c_str(), bold, &ref) && !openFaceFile(ftLibrary, ref.path, ref.index, &ftFace, &error)) {
      ftFace = nullptr;
      reportError(std::string("FT_New_Face ") + fontName);
    }
  }
  // Whatever failed above, the text still shows in the default face.
  FontFileRef fallback;
  if (!ftFace && fontFindFamily(kFallbackFamily, bold, &fallback) &&
      !openFaceFile(ftLibrary, fallback.path, fallback.index, &ftFace, &error))
    ftFace = nullptr;
  const auto listed = g_fontNames.find(fontName);
  fixedPitch = listed == g_fontNames.end() ? 1 : (listed->second & kFixedPitch);
}

int CString::AddFontFile(const char* path) {
  const std::string folder = fontPrivateFolder();
  std::string name = path;
  toForwardSlashes(name.data());  // a second byte 0x5C (表, ソ) is no separator
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (folder.empty() || name.empty()) {
    reportError(std::string("2,") + path);
    return 0;
  }
  // A file that cannot be read has been reported by its name.
  std::string data;
  if (!loadFileToString(path, data)) return 0;
  std::string temp;
  bool wrote = false;
  if (!placeFontCopy(folder, name, data, &temp, &wrote)) {
    // Named as the script gave it: the copy's place is the engine's own business.
    reportFileFailure(path, errno);
    return 0;
  }
  // Only a file FreeType can open is registered.
  bool ok = false;
  const std::string host = toHostPath(temp.c_str());
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, host.c_str(), 0, &face) == 0) {
      FT_Done_Face(face);
      ok = fontAddAppFile(host.c_str());
    }
    FT_Done_FreeType(library);
  }
  if (!ok) {
    reportError(std::string("2,") + path);
    // A copy found in place may be registered by another engine; only our own goes.
    if (wrote) removeFile(temp.c_str());
    return 0;
  }
  for (auto& entry : privateFonts) {
    if (entry[0]) continue;
    snprintf(entry, sizeof entry, "%s", temp.c_str());
    break;
  }
  return 1;
}

void clearFontLists() {
  g_fontNames.clear();
  g_fontList.clear();
}

int enumerateFonts(int flags) {
  clearFontLists();
  std::vector<std::pair<std::string, int>> faces;
  for (const FontFamilyEntry& entry : fontListFamilies(g_useLocalLanguage ? "ja" : "en")) {
    std::string name;
    if (!utf8ToCp932(entry.name, &name)) continue;
    const uint8_t first = static_cast<uint8_t>(name[0]);
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    const bool lead = isLeadByte(first);
    if (!letter && !lead && !(first == '@' && !(flags & 1))) continue;
    if ((flags & 2) && !entry.fixedPitch) continue;
    faces.emplace_back(name, entry.fixedPitch ? kFixedPitch : kVariablePitch);
  }
  std::sort(faces.begin(), faces.end());
  for (const auto& [name, pitch] : faces) {
    if (!g_fontNames.emplace(name, pitch).second) continue;
    g_fontList.push_back(name);
  }
  return static_cast<int>(g_fontList.size());
}
