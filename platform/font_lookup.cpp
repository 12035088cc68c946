// Font lookup over fontconfig. The engine keeps its own configuration (not the library's
// current one), so registered application fonts stay private to it and teardown frees it.
#include "platform/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The one configuration every function here uses: null until config() first loads it, and null
// again after fontLookupShutdown, so the next call loads it afresh.
FcConfig* s_config = nullptr;

// When loading fails this returns null and the next call tries again; every caller treats null as
// "no fonts".
FcConfig* config() {
  if (!s_config) s_config = FcInitLoadConfigAndFonts();
  return s_config;
}

// Only the TrueType and CFF font formats pass. A face with no format string counts as not outline.
bool isOutlineFormat(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return false;
  const char* f = reinterpret_cast<const char*>(format);
  return std::strcmp(f, "TrueType") == 0 || std::strcmp(f, "CFF") == 0;
}

// The first integer value of the property, or fallback when the face lacks it.
int intOf(FcPattern* font, const char* object, int fallback) {
  int v = 0;
  return FcPatternGetInteger(font, object, 0, &v) == FcResultMatch ? v : fallback;
}

}  // namespace

// Lists the faces whose family names include `family`, scores each one, and keeps the lowest
// score. With FC_WEIGHT_REGULAR 80 and FC_WEIGHT_BOLD 200, a bold request scores an upright
// regular face 120 and an italic bold face 1000, so the upright one wins. A face that is not
// outline adds 5000, so any outline face beats it. out is written only when a face is kept.
bool fontFindFamily(const char* family, int bold, FontFileRef* out) {
  FcConfig* c = config();
  if (!c || !family || !*family) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(c, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  bool found = false;
  int bestScore = 1 << 30;
  const int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  // set is null when the listing fails; the loop is then skipped and the result is false.
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    // Upright faces first, then the weight nearest the one asked; ties keep the first.
    const int score = (intOf(font, FC_SLANT, 0) != FC_SLANT_ROMAN ? 1000 : 0) +
                      std::abs(intOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR) - wantWeight) +
                      (isOutlineFormat(font) ? 0 : 5000);
    // Strictly lower scores only: of equal scores the first listed face stays.
    if (found && score >= bestScore) continue;
    found = true;
    bestScore = score;
    // The path is copied into out here, because the set that owns the string is destroyed below.
    out->path = reinterpret_cast<const char*>(file);
    out->index = intOf(font, FC_INDEX, 0);
  }
  if (set) FcFontSetDestroy(set);
  return found;
}

// The language set in the pattern limits the listing to faces that cover lang. The map merges the
// faces of one family into one entry, so the list comes out in byte order of the names.
std::vector<FontFamilyEntry> fontListFamilies(const char* lang) {
  std::vector<FontFamilyEntry> list;
  FcConfig* c = config();
  if (!c) return list;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(c, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::map<std::string, int> families;  // name -> fixed pitch
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    if (!isOutlineFormat(font)) continue;
    // A face with no spacing counts as proportional. Dual, mono and charcell spacing all count as
    // fixed.
    const int fixed = intOf(font, FC_SPACING, FC_PROPORTIONAL) >= FC_DUAL ? 1 : 0;
    std::vector<std::string> names;
    FcChar8* first = nullptr;
    // FC_FAMILY and FC_FAMILYLANG are parallel lists: the k-th name is kept when the k-th language
    // equals lang byte for byte.
    for (int k = 0;; ++k) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(font, FC_FAMILY, k, &name) != FcResultMatch || !name) break;
      if (k == 0) first = name;
      FcChar8* nameLang = nullptr;
      if (FcPatternGetString(font, FC_FAMILYLANG, k, &nameLang) == FcResultMatch && nameLang &&
          std::strcmp(reinterpret_cast<const char*>(nameLang), lang) == 0)
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
    if (names.empty() && first) names.emplace_back(reinterpret_cast<const char*>(first));
    // |= makes a family fixed-pitch when any one of its faces is.
    for (const std::string& name : names) families[name] |= fixed;
  }
  if (set) FcFontSetDestroy(set);
  for (const auto& [name, fixed] : families) list.push_back({name, fixed});
  return list;
}

std::string fontUiFile() {
  std::string file;
  FcConfig* c = config();
  FcPattern* pattern = c ? FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja")) : nullptr;
  if (!pattern) return file;
  // Both substitutions must run before FcFontMatch: they fill in the configured aliases and the
  // defaults that the match needs.
  FcConfigSubstitute(c, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(c, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path is copied before the match that owns it is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// Registers the font in the engine's own configuration, so other users of the library do not see
// it.
bool fontAddAppFile(const char* hostPath) {
  FcConfig* c = config();
  return c && FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(hostPath)) == FcTrue;
}

void fontClearAppFiles() {
  // When the configuration was never loaded there are no registrations to clear.
  if (s_config) FcConfigAppFontClear(s_config);
}

void fontLookupShutdown() {
  if (!s_config) return;
  FcConfigDestroy(s_config);
  s_config = nullptr;
  // s_config is already destroyed and cleared here, so the library can be finalised.
  FcFini();  // the library's own caches
}

namespace {

// Makes folder (mode 0700) unless it is there, and accepts it only as this user's own
// folder that nobody else may enter; empty otherwise (errno EEXIST when something else
// holds the name).
std::string privateFolderAt(const std::string& folder) {
  // An existing entry is accepted here and judged below by lstat, which does not follow links.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // Rejects a link or any other non-folder, another user's folder, and any folder with group or
  // other permission bits.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    // Every rejection reports EEXIST, a failed lstat included.
    errno = EEXIST;
    return {};
  }
  return folder + '/';
}

}  // namespace

// An unset or empty TMPDIR falls back to /tmp. For example, TMPDIR=/var/tmp and uid 1000 give
// "/var/tmp/engine-fonts-1000/".
std::string fontPrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = (base && *base) ? base : "/tmp";
  if (folder.back() != '/') folder += '/';
  return privateFolderAt(folder + "engine-fonts-" + std::to_string(getuid()));
}

std::string fontPrivateSubFolder(const std::string& folder, const std::string& name) {
  // name is appended as given, so folder must already end in "/".
  return privateFolderAt(folder + name);
}
