// pack: makes the game's data archives and script archives from folders of files.
//
//   pack data OUT.dat DIR [--utf8] [--compress | --scramble] [--no-signature]
//   pack scripts GAMEDIR SRCDIR [--lang C|E] [--number N] [--utf8] [--no-signature]
//   pack movie OUT --mjpg|--thor|--avi --size WxH [--duration MS] [--fps N] [--frames N]
//        [--sound FILE] [--long-chunks] FILE...
//   pack settings OUT [KEY=VALUE]...
//   pack game SRC OUT [--utf8] [--compress | --scramble] [--no-signature] [--plugins DIR]
//
// Every file below DIR (or SRCDIR) is stored under its path relative to that folder,
// with "/" separators and the name in Shift-JIS, which is the path scripts use.
// See docs/archive-formats.md for the formats.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <zlib.h>

#include "persist/settings_file.h"
#include "runtime/dbcs.h"
#include "runtime/game_info.h"
#include "runtime/system_text.h"
#include "script/archive/archive_writer.h"
#include "script/core/line_loop.h"
#include "sound/movie/movie_writer.h"
#include "tools/pack/pack_game_folder.h"
#include "tools/pack/pack_output.h"
#include "tools/pack/pack_plugins.h"
#include "tools/pack/pack_read.h"
#include "tools/pack/pack_record.h"
#include "tools/pack/pack_signals.h"
#include "tools/pack/pack_settings_value.h"
#include "tools/pack/pack_text.h"

namespace fs = std::filesystem;

namespace {

int usage(FILE* out = stderr, int status = 2) {
  std::fprintf(out,
               "usage:\n"
               "  pack game SRC OUT [--utf8] [--compress | --scramble] [--no-signature] [--plugins DIR]\n"
               "      a whole game folder OUT from SRC: SRC/scripts/ into %s, SRC/scripts-en/ into\n"
               "      %s, SRC/data/ into arc0.dat, SRC/save.dat (an empty save.dat when there is\n"
               "      none), and the engine's plug-ins (the build's plugin/ folder, or DIR) into\n"
               "      OUT/plugin/. The options are those of pack scripts and pack data. Over an\n"
               "      earlier game, a file an earlier pack game wrote there (OUT/.pack-record) that\n"
               "      SRC no longer makes is removed while it holds the bytes written; any other is\n"
               "      kept, and named.\n"
               "      Another pack game into OUT while this one runs is refused.\n"
               "  pack data OUT.dat DIR [--utf8] [--compress | --scramble] [--no-signature]\n"
               "      data archive (the game folder's arc0.dat .. arc8.dat) of every file below DIR;\n"
               "      --utf8 converts the Lua (.lua) and Squirrel (.nut) files written in UTF-8 to\n"
               "      Shift-JIS, as loadLua and loadSqu read them from here. A text that is not UTF-8\n"
               "      is never converted: kept when it reads as Shift-JIS, else refused.\n"
               "  pack scripts GAMEDIR SRCDIR [--lang C|E] [--number N] [--utf8] [--no-signature]\n"
               "      script archive in GAMEDIR: %s (C, default) or %s (E), or with --number 1..8\n"
               "      script1.dat / scriptE1.dat ...; every file below SRCDIR is a script named by\n"
               "      its relative path; the start script SRCDIR/script/0.txt must be there, except\n"
               "      with --number. Line ends CR LF are stored as LF, as the engine reads lines.\n"
               "      --utf8 converts script texts written in UTF-8 to Shift-JIS.\n"
               "  pack movie OUT --mjpg|--thor|--avi --size WxH [--duration MS] [--fps N] [--frames N]\n"
               "       [--sound FILE] [--long-chunks] FILE...\n"
               "      movie for sp_ani: --mjpg frame chunks of the JPEG/PNG FILEs (an empty FILE\n"
               "      repeats the previous frame), --thor one Ogg Theora FILE of --frames frames,\n"
               "      both with --duration (or --fps) and an optional sound track; --avi a\n"
               "      Motion-JPEG AVI at --fps. --long-chunks writes 12-byte chunk heads.\n"
               "  pack settings OUT [KEY=VALUE]...\n"
               "      settings file (the save folder's settinC.dat) holding every setting's default,\n"
               "      or VALUE for each KEY given (\"LookaHead=1\"), as a game ships its first settings.\n"
               "      A text (FontFile, CursorFile, WallPaper) is stored in Shift-JIS as given, commas\n"
               "      and blanks included. A VALUE the engine cannot use or read back as given is\n"
               "      named and nothing is written (status 2).\n"
               "  pack --help\n",
               kScriptArchiveLocal, kScriptArchiveEnglish, kScriptArchiveLocal, kScriptArchiveEnglish);
  return status;
}

// A word the command does not take, named; the usage's exit status.
int badArgument(const char* word) {
  std::fprintf(stderr, word[0] == '-' ? "pack: unknown option %s\n" : "pack: unexpected argument %s\n", word);
  return 2;
}

// An option given without the value it takes, or with one it cannot use.
int badValue(const char* option, const char* value, const char* wanted) {
  if (!value) std::fprintf(stderr, "pack: option %s needs %s\n", option, wanted);
  else std::fprintf(stderr, "pack: option %s takes %s, not %s\n", option, wanted, value);
  return 2;
}

// One file written whole or not at all (an earlier one of the name kept).
bool writeWhole(const fs::path& path, std::string data) { return writeOutputs({{path, std::move(data), {}}}); }

// A Lua or Squirrel source: the texts loadLua and loadSqu read from the data archives.
bool isLanguageSource(const std::string& name) {
  std::string extension = fs::path(name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".lua" || extension == ".nut";
}

// Which files of a folder are texts the engine reads as Shift-JIS (with --utf8 they are
// converted, without it they are checked for UTF-8): every file of a script folder, the Lua
// and Squirrel files of a data folder.
enum class Texts { Scripts, LanguageSources };

// What became of a folder's texts: converted from UTF-8, or kept as Shift-JIS.
struct TextCounts {
  int converted = 0, kept = 0;
};

// A character in UTF-8.
std::string utf8Of(char32_t u) {
  std::string utf8;
  if (u < 0x80) {
    utf8 += static_cast<char>(u);
  } else if (u < 0x800) {
    utf8 += static_cast<char>(0xC0 | u >> 6);
    utf8 += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    utf8 += static_cast<char>(0xE0 | u >> 12);
    utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | u >> 18);
    utf8 += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (u & 0x3F));
  }
  return utf8;
}

// "U+XXXX c": a character by its number and as itself.
std::string characterName(char32_t u) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X ", static_cast<unsigned>(u));
  return number + utf8Of(u);
}

// Tells why a text is refused.
void reportRefusedText(const fs::path& path, const TextConversion& result) {
  const std::string character = characterName(result.character);
  switch (result.fate) {
    case TextFate::NotUtf8:
      if (result.alsoReadsAs)
        std::fprintf(stderr, "pack: %s:1: reads as %s and as UTF-16 without a byte order mark (\"%s\"); if it is %s, "
                     "end it with a line feed; if UTF-16, save it as UTF-8; nothing written\n", path.c_str(),
                     result.alsoReadsAs, result.utf16Start.c_str(), result.alsoReadsAs);
      else if (result.utf16)
        std::fprintf(stderr, "pack: %s:%zu: not UTF-8 but UTF-16 (save it as UTF-8); nothing written\n", path.c_str(),
                     result.line);
      else if (result.zeroByte)
        std::fprintf(stderr, "pack: %s:%zu: not UTF-8: a zero byte, which no text the engine reads holds; nothing "
                     "written\n", path.c_str(), result.line);
      else
        std::fprintf(stderr, "pack: %s:%zu: not UTF-8, nor Shift-JIS (as UTF-8 it stops reading at line %zu, as "
                     "Shift-JIS at line %zu); nothing written\n", path.c_str(), result.line, result.utf8Line,
                     result.shiftJisLine);
      break;
    case TextFate::NoShiftJisForm:
      if (result.readsAs)
        std::fprintf(stderr, "pack: %s:%zu: a character with no Shift-JIS form (%s: its nearest code reads as %c, "
                     "which would change the text's syntax); nothing written\n", path.c_str(), result.line,
                     character.c_str(), result.readsAs);
      else
        std::fprintf(stderr, "pack: %s:%zu: a character with no Shift-JIS form (%s)%s; nothing written\n",
                     path.c_str(), result.line, character.c_str(),
                     result.shiftJis ? "; a Shift-JIS text is packed without --utf8" : "");
      break;
    case TextFate::HalfWidthKana:
      std::fprintf(stderr, "pack: %s:%zu: a half-width katakana (%s): the engine reads its one Shift-JIS byte as "
                   "the first of two, taking the byte after it along (write it full-width); nothing written\n",
                   path.c_str(), result.line, character.c_str());
      break;
    case TextFate::Converted:
    case TextFate::KeptAsShiftJis:
      break;
  }
}

// The text of root/name as the engine reads it, into out: with --utf8 (utf8) converted from
// UTF-8 or kept when it is Shift-JIS already; false, reported, when it can be neither.
bool storeText(const fs::path& root, const std::string& name, std::string data, bool utf8, std::string& out,
               TextCounts& counts) {
  const fs::path path = root / name;
  if (!utf8) {
    if (savedAsUtf8(data))
      std::fprintf(stderr, "pack: warning: %s reads as UTF-8, not Shift-JIS; --utf8 stores it as Shift-JIS\n",
                   name.c_str());
    out = std::move(data);
    return true;
  }
  const TextConversion result = utf8TextToShiftJis(data, out);
  switch (result.fate) {
    case TextFate::Converted:
      ++counts.converted;
      if (result.line != 0) {
        // Its bytes are Shift-JIS half-width katakana too: --utf8 says UTF-8, but a word is due.
        const char32_t u = result.character;
        const std::string kana = utf8Of(g_sbcsToUnicode[0xC0 | u >> 6]) + utf8Of(g_sbcsToUnicode[0x80 | (u & 0x3F)]);
        std::fprintf(stderr, "pack: note: %s:%zu: %s taken as UTF-8; in Shift-JIS its two bytes are the half-width "
                     "katakana %s (a Shift-JIS text is packed without --utf8)\n", path.c_str(), result.line,
                     characterName(u).c_str(), kana.c_str());
      }
      return true;
    case TextFate::KeptAsShiftJis:
      ++counts.kept;
      std::fprintf(stderr, "pack: %s is not UTF-8 but reads as Shift-JIS: stored as it stands\n", path.c_str());
      if (result.line != 0)
        std::fprintf(stderr, "pack: warning: %s:%zu: a half-width katakana (%s): the engine reads it as the first "
                     "byte of a two-byte character, taking the byte after it along\n", path.c_str(), result.line,
                     characterName(result.character).c_str());
      return true;
    case TextFate::NotUtf8:
    case TextFate::NoShiftJisForm:
    case TextFate::HalfWidthKana:
      reportRefusedText(path, result);
      return false;
  }
  return false;
}

// Whether every source name has a Shift-JIS name of its own. Two that convert to one (a
// look-alike: U+301C and U+FF5E, U+2212 and U+FF0D) would be stored under one key, and the
// engine would only ever find one of them: refused, reported with both. The engine's archive
// lookup hashes the name's bytes as they are, so names that differ only in case are two.
bool namesDistinct(const fs::path& root, const std::vector<std::string>& names,
                   const std::vector<std::string>& shiftJisNames) {
  boost::unordered_flat_map<std::string, size_t> first;
  for (size_t i = 0; i < names.size(); ++i) {
    const auto [at, added] = first.emplace(shiftJisNames[i], i);
    if (added) continue;
    std::string shared;
    systemTextToUtf8(shiftJisNames[i], shared);
    std::fprintf(stderr,
                 "pack: %s and %s have one Shift-JIS name, %s, by which the engine finds only one of them; "
                 "nothing written\n",
                 (root / names[at->second]).c_str(), (root / names[i]).c_str(), shared.c_str());
    return false;
  }
  return true;
}

// An archive's offsets and sizes are 32-bit: a file of more bytes is never stored.
constexpr uint64_t kLargestArchivedFile = 0xFFFFFFFF;

// Tells that source does not fit in the archive out.
void reportTooLarge(const char* source, const fs::path& out) {
  std::fprintf(stderr,
               "pack: %s does not fit in %s: an archive's offsets and sizes are 32-bit (under 4 GiB); nothing "
               "written\n",
               source, out.c_str());
}

// A script's lines, as the engine reads them: CR LF line ends stored as LF, told once for
// the file, and a CR that no LF follows warned of at its line.
void storeScriptLines(const fs::path& path, std::string& text) {
  const LineEnds ends = scriptLineFeeds(text);
  if (ends.pairs > 0)
    std::fprintf(stderr, "pack: %s: CR LF line ends stored as LF (the engine would keep each CR in its line)\n",
                 path.c_str());
  if (ends.loneReturn > 0)
    std::fprintf(stderr, "pack: warning: %s:%zu: a carriage return without a line feed after it, which the engine "
                 "keeps in the line\n", path.c_str(), ends.loneReturn);
}

// Every regular file below root (hidden names skipped), by relative path, sorted, each with
// a Shift-JIS name of its own (namesDistinct), for the archive out. A link to a file or a
// folder gives what it leads to, under the link's name. Anything below root that is no file
// or folder (a FIFO, a device, a link that leads nowhere or to a folder it lies in) and a file
// too large for an archive are refused, the latter by its size before it is read. The texts
// are converted from UTF-8 (utf8) or checked for UTF-8 stored as it is; counts tells what
// became of them.
// Scripts are stored with LF line ends. A Lua or Squirrel file among scripts is warned of:
// loadLua and loadSqu read the data archives, and never find it.
bool collect(const fs::path& root, const fs::path& out, uint8_t flags, Texts texts, bool utf8,
             std::vector<ArchiveItem>& items, std::vector<fs::path>& sources, TextCounts& counts) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "pack: %s is not a folder\n", root.c_str());
    return false;
  }
  std::vector<std::string> names;
  // A link to a folder (assets two games share) is followed like a link to a file.
  std::vector<EnteredFolder> chain;
  if (!enterFolder(root, 0, chain)) return false;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string leaf = it->path().filename().string();
    std::error_code kind;
    if (!leaf.empty() && leaf[0] == '.') {
      if (it->is_directory(kind)) it.disable_recursion_pending();
      continue;
    }
    if (!fileOrFolder(*it)) return false;
    if (it->is_directory(kind) && !enterFolder(it->path(), static_cast<size_t>(it.depth()) + 1, chain)) return false;
    if (it->is_regular_file(kind)) names.push_back(it->path().lexically_relative(root).generic_string());
  }
  if (ec) {
    std::fprintf(stderr, "pack: cannot read %s: %s\n", root.c_str(), ec.message().c_str());
    return false;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> shiftJisNames(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!utf8NameToShiftJis(names[i], shiftJisNames[i])) {
      std::fprintf(stderr, "pack: %s: the name is not UTF-8 or has no Shift-JIS form\n", (root / names[i]).c_str());
      return false;
    }
  }
  if (!namesDistinct(root, names, shiftJisNames)) return false;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    ArchiveItem item;
    item.flags = flags;
    item.name = std::move(shiftJisNames[i]);
    std::string data;
    if (const int error = readWholeFile(root / name, data, kLargestArchivedFile); error == EFBIG) {
      reportTooLarge((root / name).c_str(), out);
      return false;
    } else if (error != 0) {
      std::fprintf(stderr, "pack: cannot read %s: %s\n", (root / name).c_str(), std::strerror(error));
      return false;
    }
    if (texts == Texts::Scripts && isLanguageSource(name))
      std::fprintf(stderr,
                   "pack: warning: %s is a Lua or Squirrel file among the scripts; loadLua and loadSqu read "
                   "their files from the data archives (pack game: below data/)\n",
                   (root / name).c_str());
    if (texts == Texts::Scripts || isLanguageSource(name)) {
      if (!storeText(root, name, std::move(data), utf8, item.data, counts)) return false;
      // Lua and Squirrel read a CR LF as one line end themselves, and a CR in a Squirrel
      // verbatim string is the string's: their files keep their bytes.
      if (texts == Texts::Scripts && !isLanguageSource(name)) storeScriptLines(root / name, item.data);
    } else {
      item.data = std::move(data);
    }
    items.push_back(std::move(item));
    sources.push_back(root / name);
  }
  return true;
}

// Whether an archive could be built (one is never empty); false, reported with the source
// of the file that does not fit, when not.
bool archiveBuilt(const std::string& archive, const fs::path& out, const std::vector<fs::path>& sources,
                  size_t tooLarge) {
  if (!archive.empty()) return true;
  reportTooLarge(tooLarge < sources.size() ? sources[tooLarge].c_str() : "a file", out);
  return false;
}

// An archive made in memory, and the line that tells of it once it is written.
struct Made {
  PackOutput output;
  std::string summary;
};

// Writes what was made, all or none, and tells of each; the command's exit status.
int writeMade(const std::vector<Made>& made, std::vector<PackOutput> more = {}) {
  std::vector<PackOutput> outputs;
  for (const Made& m : made) outputs.push_back(m.output);
  outputs.insert(outputs.end(), more.begin(), more.end());
  if (!writeOutputs(outputs)) return 1;
  for (const Made& m : made)
    if (!m.summary.empty()) std::printf("%s\n", m.summary.c_str());
  return 0;
}

// " (N texts converted to Shift-JIS, N already Shift-JIS)", or "" when there are none.
std::string textSummary(const TextCounts& counts, const char* what) {
  std::string parts;
  if (counts.converted > 0) parts = std::to_string(counts.converted) + " " + what + " converted to Shift-JIS";
  if (counts.kept > 0)
    parts += (parts.empty() ? std::to_string(counts.kept) + " " + what : ", " + std::to_string(counts.kept)) +
             " already Shift-JIS";
  return parts.empty() ? "" : " (" + parts + ")";
}

// The data archive OUT.dat of every file below dir; with utf8 its Lua and Squirrel sources
// are converted to Shift-JIS.
bool makeDataArchive(const fs::path& out, const fs::path& dir, uint8_t flags, bool utf8, bool signature, Made& made) {
  std::vector<ArchiveItem> items;
  std::vector<fs::path> sources;
  TextCounts counts;
  if (!collect(dir, out, flags, Texts::LanguageSources, utf8, items, sources, counts)) return false;
  size_t tooLarge = 0;
  made.output = {out, buildDataArchive(items, signature, &tooLarge), {}};
  if (!archiveBuilt(made.output.data, out, sources, tooLarge)) return false;
  made.summary = "pack: " + std::to_string(items.size()) + " files into " + out.string() +
                 textSummary(counts, "Lua and Squirrel texts");
  return true;
}

// A script folder (root, or its sub-folder scripts) without the start script makes an
// archive the engine cannot start from.
bool lacksStartScript(const fs::path& root, const std::string& scripts = "") {
  const std::string start = (scripts.empty() ? "" : scripts + "/") + "script/0.txt";
  std::error_code ec;
  if (fs::is_regular_file(root / start, ec)) return false;
  std::fprintf(stderr, "pack: %s holds no start script %s: the game could not start\n", root.c_str(),
               start.c_str());
  return true;
}

// The script archive of the language (number 0, or 1..8) in gameDir of every file below dir.
bool makeScriptArchive(const fs::path& gameDir, const fs::path& dir, bool english, int number, bool utf8,
                       bool signature, Made& made) {
  char fileName[64];
  if (number == 0) std::snprintf(fileName, sizeof fileName, "%s", english ? kScriptArchiveEnglish : kScriptArchiveLocal);
  else std::snprintf(fileName, sizeof fileName, kScriptArchiveFormat, "", english ? "E" : "", number);
  if (number == 0 && lacksStartScript(dir)) return false;
  std::vector<ArchiveItem> scripts;
  std::vector<fs::path> sources;
  TextCounts counts;
  const fs::path out = gameDir / fileName;
  if (!collect(dir, out, 0, Texts::Scripts, utf8, scripts, sources, counts)) return false;
  size_t tooLarge = 0;
  made.output = {out, buildScriptArchive(scripts, signature, &tooLarge), {}};
  if (!archiveBuilt(made.output.data, out, sources, tooLarge)) return false;
  // Every script is a text: only the ones kept as they were are worth a word.
  made.summary = "pack: " + std::to_string(scripts.size()) + " scripts into " + out.string() +
                 textSummary({0, counts.kept}, "scripts");
  return true;
}

// The data-archive options: --compress, --scramble, --no-signature; false for another word.
bool dataOption(const char* arg, uint8_t& flags, bool& signature) {
  if (std::strcmp(arg, "--compress") == 0) flags = kArchiveFlagCompressed;
  else if (std::strcmp(arg, "--scramble") == 0) flags = kArchiveFlagScrambled;
  else if (std::strcmp(arg, "--no-signature") == 0) signature = false;
  else return false;
  return true;
}

int packData(int argc, char** argv) {
  if (argc < 4) return usage();
  uint8_t flags = 0;
  bool signature = true, utf8 = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0) utf8 = true;
    else if (!dataOption(argv[i], flags, signature)) return badArgument(argv[i]);
  }
  Made made;
  return makeDataArchive(argv[2], argv[3], flags, utf8, signature, made) ? writeMade({made}) : 1;
}

int packScripts(int argc, char** argv) {
  if (argc < 4) return usage();
  bool english = false, utf8 = false, signature = true;
  int number = 0;
  for (int i = 4; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(argv[i], "--lang") == 0) {
      if (!value || (std::strcmp(value, "C") != 0 && std::strcmp(value, "E") != 0))
        return badValue(argv[i], value, "C or E");
      english = std::strcmp(value, "E") == 0;
      ++i;
    } else if (std::strcmp(argv[i], "--number") == 0) {
      number = value ? std::atoi(value) : -1;
      if (number < 0 || number >= kArchiveFileCount) return badValue(argv[i], value, "a number 0 .. 8");
      ++i;
    } else if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
    } else if (std::strcmp(argv[i], "--no-signature") == 0) {
      signature = false;
    } else {
      return badArgument(argv[i]);
    }
  }
  Made made;
  return makeScriptArchive(argv[2], argv[3], english, number, utf8, signature, made) ? writeMade({made}) : 1;
}

// Writes the game's files (made, more) into the game folder, held against another pack
// game, with the record of what it wrote; what an earlier pack game wrote there that this one
// does not write (while it holds the bytes written), and what a killed one left, are removed
// with the same commit, and told of once all is in place, as is each file of pack game's
// names that is kept. The exit status.
int writeGame(const fs::path& game, const std::vector<Made>& made, std::vector<PackOutput> more,
              const std::string& pluginSummary) {
  std::vector<RecordedFile> recorded;
  std::vector<std::string> told;
  if (!readGameRecord(game, recorded)) return 1;
  std::vector<PackOutput> all = more;
  for (const Made& m : made) all.push_back(m.output);
  std::string record;
  if (!gameRecord(game, all, record)) return 1;
  more.push_back({game / kGameRecord, std::move(record), {}});
  if (!pluginFolderOwn(game, all, recorded)) return 1;
  std::vector<fs::path> written;
  for (const Made& m : made) written.push_back(m.output.target);
  for (const PackOutput& o : more) written.push_back(o.target);
  addEarlierFiles(game, recorded, written, more, told);
  addLeftovers(game, more, told);
  if (writeMade(made, std::move(more)) != 0) return 1;
  if (!pluginSummary.empty()) std::printf("%s\n", pluginSummary.c_str());
  for (const std::string& line : told) std::printf("%s\n", line.c_str());
  return 0;
}

// The source's save.dat, copied, or an empty one (the settings kept in the game folder)
// when it has none; false, reported, when it is there but no file (a folder, a broken link).
bool saveDat(const fs::path& source, const fs::path& game, std::vector<PackOutput>& more) {
  const fs::path from = source / "save.dat";
  std::error_code ec;
  if (fs::symlink_status(from, ec).type() == fs::file_type::not_found) {
    more.push_back({game / "save.dat", "", {}});
    return true;
  }
  const fs::file_type type = fs::status(from, ec).type();
  if (type == fs::file_type::regular) {
    more.push_back({game / "save.dat", {}, from});  // a copy keeps its permission bits
    return true;
  }
  std::fprintf(stderr, "pack: cannot read %s: %s\n", from.c_str(),
               type == fs::file_type::directory   ? std::strerror(EISDIR)
               : type == fs::file_type::not_found ? std::strerror(ENOENT)
                                                  : "not a regular file");
  return false;
}

// A whole game folder: the script archives, the data archive, save.dat and the plug-ins,
// written only when every one of them could be made. The files of these names an earlier
// pack game made and this source does not make go with the same commit.
int packGame(int argc, char** argv) {
  if (argc < 4) return usage();
  uint8_t flags = 0;
  bool signature = true, utf8 = false;
  fs::path plugins = builtPluginFolder();
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
    } else if (std::strcmp(argv[i], "--plugins") == 0) {
      if (i + 1 >= argc) return badValue(argv[i], nullptr, "a folder");
      plugins = argv[++i];
    } else if (!dataOption(argv[i], flags, signature)) {
      return badArgument(argv[i]);
    }
  }
  const fs::path source(argv[2]);
  fs::path game(argv[3]);
  if (!game.has_filename() && game.has_parent_path()) game = game.parent_path();  // "game/" is "game"
  // A game whose start script is missing could not start: nothing is written.
  bool english = false, data = false;
  if (!optionalFolder(source / "scripts-en", english) || !optionalFolder(source / "data", data)) return 1;
  if (lacksStartScript(source, "scripts") || (english && lacksStartScript(source, "scripts-en"))) return 1;
  std::vector<Made> made(1);
  if (!makeScriptArchive(game, source / "scripts", false, 0, utf8, signature, made.back())) return 1;
  if (english && !makeScriptArchive(game, source / "scripts-en", true, 0, utf8, signature, made.emplace_back()))
    return 1;
  if (data && !makeDataArchive(game / "arc0.dat", source / "data", flags, utf8, signature, made.emplace_back()))
    return 1;
  // save.dat says where the settings live; an empty one keeps them in the game folder.
  std::vector<PackOutput> more;
  if (!saveDat(source, game, more)) return 1;
  std::string pluginSummary;
  if (!pluginCopies(plugins, game, more, pluginSummary)) return 1;
  if (!holdGameFolder(game)) return 1;
  const int status = writeGame(game, made, std::move(more), pluginSummary);
  releaseGameFolder(status == 0);
  return status;
}

int packMovie(int argc, char** argv) {
  if (argc < 3) return usage();
  MovieWriteSpec spec;
  uint32_t fps = 0;
  bool kindGiven = false;
  std::vector<std::string> files;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--mjpg" || a == "--thor" || a == "--avi") {
      spec.container = a == "--mjpg" ? MovieContainer::Mjpg : a == "--thor" ? MovieContainer::Thor : MovieContainer::Avi;
      kindGiven = true;
    } else if ((a == "--size" || a == "--duration" || a == "--fps" || a == "--frames" || a == "--sound") &&
               !hasValue) {
      return badValue(argv[i], nullptr, a == "--sound" ? "a file" : a == "--size" ? "WxH" : "a number");
    } else if (a == "--size") {
      if (std::sscanf(argv[++i], "%dx%d", &spec.width, &spec.height) != 2) return badValue("--size", argv[i], "WxH");
    } else if (a == "--duration") {
      spec.duration = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--fps") {
      fps = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--frames") {
      spec.frameCount = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--sound") {
      if (!readReported(argv[++i], spec.sound)) return 1;
    } else if (a == "--long-chunks") {
      spec.longChunks = true;
    } else if (a.rfind("--", 0) == 0) {
      return badArgument(argv[i]);
    } else {
      files.push_back(a);
    }
  }
  if (!kindGiven || files.empty()) return usage();
  std::vector<std::string> contents;
  for (const std::string& f : files) {
    std::string bytes;
    if (!readReported(f, bytes)) return 1;
    contents.push_back(std::move(bytes));
  }
  if (spec.container == MovieContainer::Thor) spec.theora = contents.front();
  else spec.frames = contents;
  const uint32_t frames = spec.container == MovieContainer::Thor ? spec.frameCount : uint32_t(spec.frames.size());
  spec.rate = fps;
  if (spec.duration == 0 && fps != 0) spec.duration = frames * 1000 / fps;
  if (!writeWhole(argv[2], writeMovieFile(spec))) return 1;
  std::printf("pack: movie of %u frames into %s\n", frames, argv[2]);
  return 0;
}

// A data file in the compressed form the engine reads (its unpacked size, then a zlib stream
// at level 9, as saveDataZlib writes it), into out; false when the engine would not read it.
// Built here rather than written by saveDataZlib, whose failures the engine reports in its
// own log and boxes: pack reports on standard error alone.
bool compressedDataFile(const std::string& text, std::string& out) {
  if (text.size() > kDataFileMaxInflated) return false;
  uLongf length = compressBound(text.size());
  out.assign(4 + length, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(text.size() >> (8 * i));
  if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &length, reinterpret_cast<const Bytef*>(text.data()),
                text.size(), 9) != Z_OK)
    return false;
  out.resize(4 + length);
  return out.size() <= kDataFileMaxSize;
}

// The settings file as the engine writes it, from the defaults and the KEY=VALUE pairs,
// each value in Shift-JIS. A text is set as it is given (the engine's writer puts it in
// quotes where its reader would cut or trim it) and kept only when it reads back unchanged.
int packSettings(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string given;
  std::vector<RefusedSetting> refused;
  std::vector<GivenText> texts;
  const std::string defaults = "\r\n" + buildSettingsText(g_sessionStart);
  for (int i = 3; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (!equals || equals == argv[i]) {
      std::fprintf(stderr, "pack: settings are given as KEY=VALUE, not %s\n", argv[i]);
      return 2;
    }
    const std::string key(argv[i], static_cast<size_t>(equals - argv[i]));
    // Only the keys the engine writes: a misspelt one would be dropped without a word.
    // (saveProtect, Integer and String are written without blanks around "=".)
    if (defaults.find("\r\n" + key + " = ") == std::string::npos && defaults.find("\r\n" + key + "=") == std::string::npos) {
      std::fprintf(stderr, "pack: the settings file has no key %s\n", key.c_str());
      return 2;
    }
    std::string value;
    if (!settingValueInShiftJis(key, equals + 1, value)) return 2;
    if (const SettingKey* text = textSetting(key)) {
      // As in the file, a key given again replaces the earlier value.
      std::erase_if(texts, [&](const GivenText& t) { return t.key == text; });
      texts.push_back({text, std::move(value), equals + 1});
    } else if (!settingValueReadsAsWritten(key, value)) {
      refused.push_back({key, value});
    } else {
      given += key + " = " + value + "\r\n";
    }
  }
  // A value the engine's reader would drop fails the build step that asked for it.
  applySettingsText(given.data(), given.size(), false, argv[2], &refused);
  for (const RefusedSetting& r : refused) {
    std::string value;  // in the file's Shift-JIS, told in UTF-8 as it was given
    systemTextToUtf8(r.value, value);
    std::fprintf(stderr, "pack: the engine cannot use %s = %s; nothing written\n", r.key.c_str(), value.c_str());
  }
  if (!refused.empty() || !setTextSettings(texts)) return 2;
  const std::string text = buildSettingsText(g_sessionStart);  // no play time
  if (!textSettingsReadBack(text, texts)) return 2;
  std::string file;
  if (!compressedDataFile(text, file)) {
    std::fprintf(stderr, "pack: the settings make more than the engine reads from a settings file; nothing written\n");
    return 1;
  }
  if (!writeWhole(argv[2], std::move(file))) return 1;
  std::printf("pack: settings into %s\n", argv[2]);
  return 0;
}

int packCommand(int argc, char** argv) {
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return usage(stdout, 0);
  if (std::strcmp(argv[1], "game") == 0) return packGame(argc, argv);
  if (std::strcmp(argv[1], "data") == 0) return packData(argc, argv);
  if (std::strcmp(argv[1], "scripts") == 0) return packScripts(argc, argv);
  if (std::strcmp(argv[1], "movie") == 0) return packMovie(argc, argv);
  if (std::strcmp(argv[1], "settings") == 0) return packSettings(argc, argv);
  std::fprintf(stderr, argv[1][0] == '-' ? "pack: unknown option %s\n" : "pack: unknown command %s\n", argv[1]);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  catchPackSignals();
  try {
    return packCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    removeBegun();
    std::fprintf(stderr, "pack: out of memory; nothing written\n");
  } catch (const std::exception& e) {
    removeBegun();
    std::fprintf(stderr, "pack: %s; nothing written\n", e.what());
  } catch (...) {
    removeBegun();
    std::fprintf(stderr, "pack: an unforeseen failure; nothing written\n");
  }
  return 1;
}
