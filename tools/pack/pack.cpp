// pack: makes the game's data archives and script archives from folders of files.
//
//   pack data OUT.dat DIR [--compress | --scramble] [--no-signature]
//   pack scripts GAMEDIR SRCDIR [--lang C|E] [--number N] [--utf8] [--no-signature]
//   pack movie OUT --mjpg|--thor|--avi --size WxH [--duration MS] [--fps N] [--frames N]
//        [--sound FILE] [--long-chunks] FILE...
//   pack settings OUT [KEY=VALUE]...
//
// Every file below DIR (or SRCDIR) is stored under its path relative to that folder,
// with "/" separators and the name in Shift-JIS, which is the path scripts use.
// See docs/archive-formats.md for the formats.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "persist/settings_file.h"
#include "runtime/dbcs.h"
#include "runtime/game_info.h"
#include "script/archive/archive_writer.h"
#include "script/archive/data_files.h"
#include "script/core/line_loop.h"
#include "sound/movie/movie_writer.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  pack data OUT.dat DIR [--compress | --scramble] [--no-signature]\n"
               "      data archive (the game folder's arc0.dat .. arc8.dat) of every file below DIR\n"
               "  pack scripts GAMEDIR SRCDIR [--lang C|E] [--number N] [--utf8] [--no-signature]\n"
               "      script archive in GAMEDIR: %s (C, default) or %s (E), or with --number 1..8\n"
               "      script1.dat / scriptE1.dat ...; every file below SRCDIR is a script named by\n"
               "      its relative path (the start script is SRCDIR/script/0.txt).\n"
               "      --utf8 converts script texts written in UTF-8 to Shift-JIS.\n"
               "  pack movie OUT --mjpg|--thor|--avi --size WxH [--duration MS] [--fps N] [--frames N]\n"
               "       [--sound FILE] [--long-chunks] FILE...\n"
               "      movie for sp_ani: --mjpg frame chunks of the JPEG/PNG FILEs (an empty FILE\n"
               "      repeats the previous frame), --thor one Ogg Theora FILE of --frames frames,\n"
               "      both with --duration (or --fps) and an optional sound track; --avi a\n"
               "      Motion-JPEG AVI at --fps. --long-chunks writes 12-byte chunk heads.\n"
               "  pack settings OUT [KEY=VALUE]...\n"
               "      settings file (the save folder's settinC.dat) holding every setting's default,\n"
               "      or VALUE for each KEY given (\"LookaHead=1\"), as a game ships its first settings.\n",
               kScriptArchiveLocal, kScriptArchiveEnglish);
  return 2;
}

// UTF-8 to Shift-JIS; false when a character has no Shift-JIS form.
bool toShiftJis(const std::string& utf8, std::string& out) {
  if (utf8.empty()) {
    out.clear();
    return true;
  }
  unsigned int length = static_cast<unsigned int>(utf8.size());
  char* bytes = utf8_to_sjis(utf8.c_str(), &length);
  if (!bytes) return false;
  out.assign(bytes, length);
  freeMemory(bytes);
  size_t zeros = std::count(utf8.begin(), utf8.end(), '\0');
  return static_cast<size_t>(std::count(out.begin(), out.end(), '\0')) == zeros;
}

bool readWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeWhole(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

// Every regular file below root (hidden names skipped), by relative path, sorted.
bool collect(const fs::path& root, uint8_t flags, bool utf8Text, std::vector<ArchiveItem>& items) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "pack: %s is not a folder\n", root.c_str());
    return false;
  }
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string leaf = it->path().filename().string();
    if (!leaf.empty() && leaf[0] == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), root).generic_string());
  }
  if (ec) {
    std::fprintf(stderr, "pack: cannot read %s: %s\n", root.c_str(), ec.message().c_str());
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    ArchiveItem item;
    item.flags = flags;
    if (!toShiftJis(name, item.name)) {
      std::fprintf(stderr, "pack: %s: the name has no Shift-JIS form\n", name.c_str());
      return false;
    }
    std::string data;
    if (!readWhole(root / name, data)) {
      std::fprintf(stderr, "pack: cannot read %s\n", (root / name).c_str());
      return false;
    }
    if (utf8Text && !toShiftJis(data, item.data)) {
      std::fprintf(stderr, "pack: %s: the text has a character with no Shift-JIS form\n", name.c_str());
      return false;
    }
    if (!utf8Text) item.data = std::move(data);
    items.push_back(std::move(item));
  }
  return true;
}

int packData(int argc, char** argv) {
  if (argc < 4) return usage();
  uint8_t flags = 0;
  bool signature = true;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compress") == 0) flags = kArchiveFlagCompressed;
    else if (std::strcmp(argv[i], "--scramble") == 0) flags = kArchiveFlagScrambled;
    else if (std::strcmp(argv[i], "--no-signature") == 0) signature = false;
    else return usage();
  }
  std::vector<ArchiveItem> items;
  if (!collect(argv[3], flags, false, items)) return 1;
  if (!writeWhole(argv[2], buildDataArchive(items, signature))) {
    std::fprintf(stderr, "pack: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("pack: %zu files into %s\n", items.size(), argv[2]);
  return 0;
}

int packScripts(int argc, char** argv) {
  if (argc < 4) return usage();
  bool english = false, utf8 = false, signature = true;
  int number = 0;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
      std::string lang = argv[++i];
      if (lang != "C" && lang != "E") return usage();
      english = lang == "E";
    } else if (std::strcmp(argv[i], "--number") == 0 && i + 1 < argc) {
      number = std::atoi(argv[++i]);
      if (number < 0 || number >= kArchiveFileCount) return usage();
    } else if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
    } else if (std::strcmp(argv[i], "--no-signature") == 0) {
      signature = false;
    } else {
      return usage();
    }
  }
  char fileName[64];
  if (number == 0) std::snprintf(fileName, sizeof fileName, "%s", english ? kScriptArchiveEnglish : kScriptArchiveLocal);
  else std::snprintf(fileName, sizeof fileName, kScriptArchiveFormat, "", english ? "E" : "", number);
  std::vector<ArchiveItem> scripts;
  if (!collect(argv[3], 0, utf8, scripts)) return 1;
  fs::path out = fs::path(argv[2]) / fileName;
  std::error_code ec;
  fs::create_directories(argv[2], ec);
  if (!writeWhole(out, buildScriptArchive(scripts, signature))) {
    std::fprintf(stderr, "pack: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("pack: %zu scripts into %s\n", scripts.size(), out.c_str());
  return 0;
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
    } else if (a == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &spec.width, &spec.height) != 2) return usage();
    } else if (a == "--duration" && hasValue) {
      spec.duration = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--fps" && hasValue) {
      fps = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--frames" && hasValue) {
      spec.frameCount = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--sound" && hasValue) {
      if (!readWhole(argv[++i], spec.sound)) {
        std::fprintf(stderr, "pack: cannot read %s\n", argv[i]);
        return 1;
      }
    } else if (a == "--long-chunks") {
      spec.longChunks = true;
    } else if (a.rfind("--", 0) == 0) {
      return usage();
    } else {
      files.push_back(a);
    }
  }
  if (!kindGiven || files.empty()) return usage();
  std::vector<std::string> contents;
  for (const std::string& f : files) {
    std::string bytes;
    if (!readWhole(f, bytes)) {
      std::fprintf(stderr, "pack: cannot read %s\n", f.c_str());
      return 1;
    }
    contents.push_back(std::move(bytes));
  }
  if (spec.container == MovieContainer::Thor) spec.theora = contents.front();
  else spec.frames = contents;
  const uint32_t frames = spec.container == MovieContainer::Thor ? spec.frameCount : uint32_t(spec.frames.size());
  spec.rate = fps;
  if (spec.duration == 0 && fps != 0) spec.duration = frames * 1000 / fps;
  if (!writeWhole(argv[2], writeMovieFile(spec))) {
    std::fprintf(stderr, "pack: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("pack: movie of %u frames into %s\n", frames, argv[2]);
  return 0;
}

// The settings file as the engine writes it, from the defaults and the KEY=VALUE pairs.
int packSettings(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string given;
  for (int i = 3; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (!equals || equals == argv[i]) return usage();
    given += std::string(argv[i], static_cast<size_t>(equals - argv[i])) + " = " + (equals + 1) + "\r\n";
  }
  applySettingsText(given.data(), given.size(), false);
  const std::string text = buildSettingsText(g_sessionStart);  // no play time
  std::error_code ec;
  const fs::path out(argv[2]);
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  if (!saveDataZlib(argv[2], 1, text.data(), static_cast<uint32_t>(text.size()))) {
    std::fprintf(stderr, "pack: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("pack: settings into %s\n", argv[2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "data") == 0) return packData(argc, argv);
  if (std::strcmp(argv[1], "scripts") == 0) return packScripts(argc, argv);
  if (std::strcmp(argv[1], "movie") == 0) return packMovie(argc, argv);
  if (std::strcmp(argv[1], "settings") == 0) return packSettings(argc, argv);
  return usage();
}
