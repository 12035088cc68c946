// System fonts through fontconfig: a family name to its font file, the families installed
// for a language, and font files registered for this process only. Names are UTF-8.
#pragma once
#include <string>
#include <vector>

struct FontFileRef {
  std::string path;  // host path of the font file
  int index = 0;     // face index inside the file (collections)
};

// The font whose family names (in any language) include `family`; a bold request prefers
// a bold face of the family. False when no installed or registered font has that name.
bool fontFindFamily(const char* family, int bold, FontFileRef* out);

struct FontFamilyEntry {
  std::string name;
  int fixedPitch;  // 1 when a face of the family has fixed or dual spacing
};
// One entry per family of the TrueType and OpenType fonts that cover `lang` ("ja", "en"),
// named by its name in that language (its first name when it has none); unsorted.
std::vector<FontFamilyEntry> fontListFamilies(const char* lang);

// The file of the font for dialogs and menus ("sans-serif:lang=ja"); empty when none.
std::string fontUiFile();

// Registers a font file for this process only; false when fontconfig refuses it.
bool fontAddAppFile(const char* hostPath);
// Forgets every font file registered by fontAddAppFile.
void fontClearAppFiles();
// Releases the font configuration (teardown); the next call loads it again.
void fontLookupShutdown();

// A folder only this user may enter, for font files copied out of archives:
// "$TMPDIR/engine-fonts-<uid>/" (the system temporary folder without TMPDIR), made with
// mode 0700. Refused (empty) when it exists as something else: a link, another owner's
// folder, or one that others may enter.
std::string fontPrivateFolder();
// The folder `name` inside such a folder (given with its final "/"), made and checked the
// same way. Empty when refused, errno EEXIST when something else holds the name.
std::string fontPrivateSubFolder(const std::string& folder, const std::string& name);
