// Machine facts from /proc, /sys, /etc, CPUID and SDL.
#include "platform/machine_info.h"

#include <SDL.h>
#include <cpuid.h>
#include <dirent.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace {

// Reads the whole file in binary. A missing or unreadable file gives an empty string.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trimmed(std::string text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Without a newline, find gives npos and the whole text is kept.
std::string firstLine(const std::string& path) {
  const std::string text = readText(path);
  return trimmed(text.substr(0, text.find('\n')));
}

// Gives 0 for a missing or empty file. strtoll stops at the first non-digit, so "1800000 kHz"
// reads as 1800000.
long long readNumber(const std::string& path) {
  const std::string text = firstLine(path);
  return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

// Names starting with a dot, "." and ".." among them, are skipped. Sorting fixes the order, which
// is lexical: cpu10 comes before cpu2.
std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string linkBaseName(const std::string& path) {
  char target[PATH_MAX];
  // readlink does not add a terminator. One byte is kept free for it.
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  target[n] = '\0';
  const char* slash = std::strrchr(target, '/');
  return slash ? slash + 1 : target;
}

// Little-endian: bytes 0x34, 0x12 give 0x1234.
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16; }

}  // namespace

ProgramFileInfo readProgramFileInfo() {
  ProgramFileInfo info;
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return info;
  path[n] = '\0';
  struct stat status {};
  if (stat(path, &status) != 0) return info;
  const std::string full = path;
  const size_t slash = full.rfind('/');
  info.found = true;
  // The folder keeps its trailing slash, so folder + name rebuilds the path.
  info.folder = full.substr(0, slash + 1);
  info.name = full.substr(slash + 1);
  info.modified = static_cast<int64_t>(status.st_mtime);
  return info;
}

std::string readHostName() {
  // gethostname may truncate without a terminator. The extra byte, forced to NUL, bounds the
  // string.
  char name[257] = "";
  if (gethostname(name, 256) != 0) return {};
  name[256] = '\0';
  return name;
}

uint64_t readRootFileSystemId() {
  struct statvfs info {};
  return statvfs("/", &info) == 0 ? static_cast<uint64_t>(info.f_fsid) : 0;
}

void readComputerModel(std::string* manufacturer, std::string* model) {
  *manufacturer = firstLine("/sys/class/dmi/id/sys_vendor");
  *model = firstLine("/sys/class/dmi/id/product_name");
}

void readOperatingSystem(std::string* caption, std::string* version) {
  caption->clear();
  std::ifstream in("/etc/os-release");
  // Each PRETTY_NAME line found replaces the one before, so the last one wins. A value keeps its
  // quotes unless it opens and closes with the same kind.
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    *caption = value;
  }
  utsname names {};
  *version = uname(&names) == 0 ? names.release : "";
}

ProcessorInfo readProcessorInfo() {
  ProcessorInfo info;
  unsigned a = 0, b = 0, c = 0, d = 0;
  // CPUID leaf 0 holds the vendor string in EBX, EDX, ECX, in that order.
  if (__get_cpuid(0, &a, &b, &c, &d)) {
    char vendor[13];
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = '\0';
    info.vendor = vendor;
  }
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    info.leaf1Ecx = c;
    info.leaf1Edx = d;
  }
  // The brand string spans leaves 0x80000002 to 0x80000004, 16 bytes each. It is read only when
  // the highest extended leaf reaches them. The 49th byte stays 0 as its terminator.
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && (a & 0x80000000u) && a >= 0x80000004u) {
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      unsigned r[4];
      __get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]);
      std::memcpy(brand + leaf * 16, r, 16);
    }
    info.brand = brand;
  }
  // The files give kHz: 3600000 becomes 3600 MHz. When both files are missing, the result is 0.
  long long khz = readNumber("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency");
  if (khz <= 0) khz = readNumber("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  info.mhz = static_cast<int>(khz / 1000);

  std::set<std::pair<long long, long long>> cores;
  for (const std::string& name : folderEntries("/sys/devices/system/cpu")) {
    // Only cpu followed by digits counts, which skips entries such as cpufreq and cpuidle.
    if (name.rfind("cpu", 0) != 0 || !allDigits(name.substr(3))) continue;
    const std::string topology = "/sys/devices/system/cpu/" + name + "/topology/";
    const std::string core = firstLine(topology + "core_id");
    if (core.empty()) continue;
    // Each distinct (package, core) pair counts once. Two hyperthreads on one core add two logical
    // processors but only one core.
    cores.emplace(readNumber(topology + "physical_package_id"), std::strtoll(core.c_str(), nullptr, 10));
    ++info.logical;
  }
  info.cores = static_cast<int>(cores.size());
  if (info.cores == 0) info.logical = 0;
  return info;
}

int affinityProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int highest = -1;
  // Only the first 32 processors are looked at. The result is the highest allowed index plus one,
  // not a count: an affinity of {0, 2} gives 3. Failure or an empty set gives 1.
  for (int k = 0; k < 32; ++k)
    if (CPU_ISSET(k, &set)) highest = k;
  return highest + 1 > 0 ? highest + 1 : 1;
}

int countBindableProcessors() {
  cpu_set_t original;
  CPU_ZERO(&original);
  if (pthread_getaffinity_np(pthread_self(), sizeof original, &original) != 0) return 0;
  int count = 0;
  // The calling thread is pinned to each allowed processor in turn and restored after every try.
  // Until the loop ends, its affinity differs from what it was.
  for (int k = 0; k < 32; ++k) {
    if (!CPU_ISSET(k, &original)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(k, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0) ++count;
    pthread_setaffinity_np(pthread_self(), sizeof original, &original);
  }
  return count;
}

std::vector<MemoryModule> readMemoryModules() {
  std::vector<MemoryModule> modules;
  const std::string root = "/sys/firmware/dmi/entries/";
  for (const std::string& name : folderEntries(root)) {
    if (name.rfind("17-", 0) != 0) continue;
    const std::string raw = readText(root + name + "/raw");
    // Entries of type 17 are used, with at least 0x15 bytes, and only when their first byte
    // confirms the type.
    if (raw.size() < 0x15 || static_cast<uint8_t>(raw[0]) != 17) continue;
    const uint8_t length = static_cast<uint8_t>(raw[1]);
    const uint16_t size = le16(raw, 0x0C);
    if (size == 0 || size == 0xFFFF) continue;  // an empty slot, or unknown
    MemoryModule module;
    // 0x7FFF moves the size to the 32-bit field at 0x1C, provided the entry is long enough. With
    // bit 0x8000 set, the rest is divided by 1024: 0x8000 | 2048 gives 2.
    if (size == 0x7FFF && length >= 0x20 && raw.size() >= 0x20) module.sizeMB = le32(raw, 0x1C) & 0x7FFFFFFFu;
    else module.sizeMB = (size & 0x8000) ? (size & 0x7FFF) / 1024u : size;
    // The speed is read only when both the declared length and the bytes read reach it. Otherwise
    // it keeps MemoryModule's default.
    if (length >= 0x17 && raw.size() >= 0x17) module.speedMHz = le16(raw, 0x15);
    modules.push_back(module);
  }
  return modules;
}

namespace {

struct MemoryFigures {
  uint64_t availableKB = 0, freeKB = 0, totalKB = 0;
};

MemoryFigures memoryFiguresOf(std::istream& in) {
  MemoryFigures m;
  for (std::string line; std::getline(in, line);) {
    unsigned long long kb = 0;
    // The format's space matches any run of padding after the colon. A line missing from the file
    // leaves its figure at 0.
    if (std::sscanf(line.c_str(), "MemTotal: %llu", &kb) == 1) m.totalKB = kb;
    else if (std::sscanf(line.c_str(), "MemFree: %llu", &kb) == 1) m.freeKB = kb;
    else if (std::sscanf(line.c_str(), "MemAvailable: %llu", &kb) == 1) m.availableKB = kb;
  }
  return m;
}

}  // namespace

uint64_t availableMemoryOf(std::istream& meminfo) {
  const MemoryFigures m = memoryFiguresOf(meminfo);
  // Kernels before 3.14 do not say what they could still give: free pages stand in.
  return (m.availableKB ? m.availableKB : m.freeKB) * 1024;
}

uint64_t readAvailableMemory() {
  std::ifstream in("/proc/meminfo");
  return availableMemoryOf(in);
}

void readMemoryFigures(uint64_t* freeMB, uint64_t* totalMB) {
  std::ifstream in("/proc/meminfo");
  const MemoryFigures m = memoryFiguresOf(in);
  *freeMB = (m.availableKB ? m.availableKB : m.freeKB) / 1024;
  *totalMB = m.totalKB / 1024;
}

std::vector<SoundCard> readSoundCards() {
  // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH", then a line of details.
  std::vector<SoundCard> cards;
  std::ifstream in("/proc/asound/cards");
  for (std::string line; std::getline(in, line);) {
    const std::string text = trimmed(line);
    // Card lines begin with their number once trimmed. The detail line under each one is skipped.
    if (text.empty() || text[0] < '0' || text[0] > '9') continue;
    const size_t colon = text.find("]: ");
    if (colon == std::string::npos) continue;
    const std::string rest = text.substr(colon + 3);
    const size_t dash = rest.find(" - ");
    SoundCard card;
    card.driver = trimmed(rest.substr(0, dash));
    // "HDA-Intel - HDA Intel PCH" splits into driver "HDA-Intel" and name "HDA Intel PCH". Without
    // " - ", the whole rest is the driver and the name is empty.
    card.name = dash == std::string::npos ? std::string() : trimmed(rest.substr(dash + 3));
    cards.push_back(card);
  }
  return cards;
}

std::vector<VideoAdapter> readVideoAdapters() {
  std::vector<VideoAdapter> adapters;
  const std::string root = "/sys/class/drm/";
  for (const std::string& name : folderEntries(root)) {
    // Only card followed by digits counts, so connector entries such as card0-HDMI-A-1 are
    // skipped.
    if (name.rfind("card", 0) != 0 || !allDigits(name.substr(4))) continue;
    const std::string device = root + name + "/device/";
    VideoAdapter adapter;
    adapter.driver = linkBaseName(device + "driver");
    std::string ids;
    std::ifstream uevent(device + "uevent");
    for (std::string line; std::getline(uevent, line);)
      if (line.rfind("PCI_ID=", 0) == 0) ids = line.substr(7);
    // The driver's name, or the card's folder name when there is no driver link, followed by the
    // PCI ids in brackets when uevent gives them.
    adapter.description = adapter.driver.empty() ? name : adapter.driver;
    if (!ids.empty()) adapter.description += " [" + ids + "]";
    if (!adapter.driver.empty()) adapter.driverVersion = firstLine("/sys/module/" + adapter.driver + "/version");
    // The file gives bytes, shifted down to MiB. A missing file gives 0.
    adapter.memoryMB = static_cast<uint32_t>(static_cast<unsigned long long>(readNumber(device + "mem_info_vram_total")) >> 20);
    adapters.push_back(adapter);
  }
  return adapters;
}

DisplayModeInfo readDisplayMode() {
  DisplayModeInfo info;
  SDL_DisplayMode mode;
  // Before SDL's video starts, the mode stays at DisplayModeInfo's defaults. Only display 0 is
  // read.
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetCurrentDisplayMode(0, &mode) != 0) return info;
  info.width = mode.w;
  info.height = mode.h;
  info.bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  info.refresh = mode.refresh_rate;
  return info;
}

std::string currentVideoDriver() {
  // The name is empty before SDL's video starts or when SDL reports no driver.
  const char* name = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}
