// What the system tells about the machine, for the diagnostics report. Texts are UTF-8;
// anything that cannot be read is an empty text or 0.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct ProgramFileInfo {
  bool found = false;
  std::string folder;  // ending in "/"
  std::string name;
  int64_t modified = 0;  // seconds since 1970 (UTC)
};

struct ProcessorInfo {
  std::string vendor;  // "GenuineIntel", "AuthenticAMD" ...
  std::string brand;   // the 48-byte brand text, leading blanks kept
  uint32_t leaf1Ecx = 0, leaf1Edx = 0;
  int mhz = 0;  // nominal frequency from cpufreq, 0 unknown
  // From the topology: cores and logical processors; 0 when the topology is unreadable.
  int cores = 0, logical = 0;
};

struct MemoryModule {
  uint64_t sizeMB = 0;
  int speedMHz = 0;  // 0 unknown
};

struct SoundCard {
  std::string driver, name;
};

struct VideoAdapter {
  std::string description, driver, driverVersion;
  uint32_t memoryMB = 0;
};

struct DisplayModeInfo {
  int width = 0, height = 0, bits = 0, refresh = 0;
};

ProgramFileInfo readProgramFileInfo();
std::string readHostName();
// The file-system id of the root folder (its f_fsid), 0 when unknown.
uint64_t readRootFileSystemId();
void readComputerModel(std::string* manufacturer, std::string* model);
// The distribution's name ("PRETTY_NAME" of os-release) and the kernel release.
void readOperatingSystem(std::string* caption, std::string* version);
ProcessorInfo readProcessorInfo();
// The highest processor of the affinity mask + 1 (1 when unreadable), and the number of
// processors the thread can be bound to one by one.
int affinityProcessorCount();
int countBindableProcessors();
// Installed memory modules from the firmware's tables (empty when unreadable).
std::vector<MemoryModule> readMemoryModules();
// Free and total memory in MiB.
void readMemoryFigures(uint64_t* freeMB, uint64_t* totalMB);
// The bytes the system can still give without swapping ("MemAvailable": free pages plus
// the page cache it can drop), from /proc/meminfo or another text of its form.
uint64_t readAvailableMemory();
uint64_t availableMemoryOf(std::istream& meminfo);
std::vector<SoundCard> readSoundCards();
std::vector<VideoAdapter> readVideoAdapters();
// The current mode of the first display (refresh 0 when the system does not say).
DisplayModeInfo readDisplayMode();
// The name of the video driver in use ("" before video starts).
std::string currentVideoDriver();
