// The diagnostics report at the head of "Information.txt".
#include "shell/diagnostics_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"

// Overwritten on every formatDiagnosticsReport call with the free figure, cut to 32 bits.
uint32_t g_freeMemoryMB = 0;
// Set only while it is still 0, so it keeps the first non-zero adapter memory seen across every
// report; an adapter reporting 0 leaves it for the next one.
uint32_t g_videoMemoryMB = 0;

namespace {

// Empty strings are returned untouched; anything else is converted by toCodePagePath so the report
// holds code-page bytes.
std::string local(const std::string& utf8) { return utf8.empty() ? utf8 : toCodePagePath(utf8); }

std::string number(uint64_t value) { return std::to_string(value); }

// The instruction-set extensions of the CPUID leaf-1 flags.
std::string extensionNames(uint32_t ecx, uint32_t edx) {
  // Each entry picks EDX when inEdx is set, otherwise ECX, and the bit to test; names carry a
  // leading space so they join without separators.
  static const struct {
    bool inEdx;
    int bit;
    const char* name;
  } kFlags[] = {{true, 23, " MMX"},    {true, 25, " SSE"},     {true, 26, " SSE2"},    {false, 0, " SSE3"},
                {false, 9, " SSSE3"}, {false, 19, " SSE4.1"}, {false, 20, " SSE4.2"}};
  std::string text;
  // For example, EDX bits 23, 25 and 26 plus ECX bit 0 give " MMX SSE SSE2 SSE3", in table order.
  for (const auto& f : kFlags)
    if (((f.inEdx ? edx : ecx) >> f.bit) & 1) text += f.name;
  return text;
}

}  // namespace

// The 64-bit id is folded to 32 bits by XOR of its halves and printed as 8 uppercase hex digits.
// Those digits are appended to the host name, hashed with crc64_hash and written by ulltos32.
// Example: id 0x0000000100000002 folds to 3, giving serial "00000003".
std::string machineIdentifier(const std::string& hostName, uint64_t fileSystemId) {
  // Room for 8 hex digits and the terminator.
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08X", static_cast<uint32_t>(fileSystemId ^ (fileSystemId >> 32)));
  return ulltos32(crc64_hash((hostName + serial).c_str()));
}

MachineFacts gatherMachineFacts() {
  MachineFacts f;
  f.program = readProgramFileInfo();
  f.hostName = readHostName();
  f.rootFileSystemId = readRootFileSystemId();
  readComputerModel(&f.manufacturer, &f.model);
  readOperatingSystem(&f.osCaption, &f.osVersion);
  f.processor = readProcessorInfo();
  // A zero core or logical count is taken as a failed topology read: the message goes into the
  // report and both counts come from the fallback functions instead.
  if (f.processor.cores == 0 || f.processor.logical == 0) {
    f.topologyFailure = "GetLogicalProcessorInformation Failure.\n";
    f.fallbackCores = affinityProcessorCount();
    f.fallbackLogical = countBindableProcessors();
  }
  f.memory = readMemoryModules();
  readMemoryFigures(&f.freeMB, &f.totalMB);
  f.sound = readSoundCards();
  f.video = readVideoAdapters();
  f.videoDriver = currentVideoDriver();
  f.mode = readDisplayMode();
  return f;
}

std::string formatDiagnosticsReport(const MachineFacts& f) {
  std::string text;
  if (f.program.found) {
    // The modification time is read as seconds of time_t and shown in local time.
    const std::time_t when = static_cast<std::time_t>(f.program.modified);
    std::tm t{};
    localtime_r(&when, &t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    text += "Cwd: " + local(f.program.folder) + "\n\t" + local(f.program.name) + ": " + stamp + "\n";
  }
  text += "UID : " + machineIdentifier(f.hostName, f.rootFileSystemId) + "\n";
  text += "Model : " + local(f.manufacturer) + " / " + local(f.model) + "\n";
  // A 64-bit system, as every system this engine runs on is.
  text += "OS : " + local(f.osCaption) + " 64bit (" + local(f.osVersion) + ") \n";

  const ProcessorInfo& p = f.processor;
  // Leading spaces are dropped from the brand string; an empty or all-space brand prints nothing
  // after "CPU : ".
  const size_t brandStart = p.brand.find_first_not_of(' ');
  text += "CPU : " + (brandStart == std::string::npos ? std::string() : p.brand.substr(brandStart));
  // The MHz figure is added only for non-"GenuineIntel" vendors that report a positive speed.
  if (p.vendor != "GenuineIntel" && p.mhz > 0) text += " ~" + number(static_cast<uint64_t>(p.mhz)) + "MHz";
  text += "\n";
  text += f.topologyFailure;
  const int cores = f.topologyFailure.empty() ? p.cores : f.fallbackCores;
  const int logical = f.topologyFailure.empty() ? p.logical : f.fallbackLogical;
  text += "\t";
  // Zero counts are left out; 4 cores and 8 logical give "\tPC4 LC8" before the extension names.
  if (cores != 0) text += "PC" + std::to_string(cores);
  if (logical != 0) text += " LC" + std::to_string(logical);
  text += extensionNames(p.leaf1Ecx, p.leaf1Edx) + "\n";

  for (const MemoryModule& m : f.memory) {
    text += "RAM : " + number(m.sizeMB) + "MB";
    if (m.speedMHz != 0) text += " / " + std::to_string(m.speedMHz) + "MHz";
    text += "\n";
  }
  text += "Memoy : " + number(f.freeMB) + "/" + number(f.totalMB) + "MB\n";
  g_freeMemoryMB = static_cast<uint32_t>(f.freeMB);

  for (const SoundCard& s : f.sound) text += "Sound : " + local(s.driver) + " / " + local(s.name) + "\n";

  std::vector<VideoAdapter> adapters = f.video;
  // With no adapter listed, one entry is made from videoDriver, an empty string and 0, so the GPU,
  // VRAM, Driver and Mode lines still appear once.
  if (adapters.empty()) adapters.push_back(VideoAdapter{f.videoDriver, f.videoDriver, "", 0});
  // A refresh rate the system does not report is the usual 60 Hz.
  const int refresh = f.mode.refresh != 0 ? f.mode.refresh : 60;
  // The same display mode line is repeated under every adapter.
  for (const VideoAdapter& a : adapters) {
    text += "GPU : " + local(a.description) + "\n";
    text += "VRAM : " + number(a.memoryMB) + "MB\n";
    if (g_videoMemoryMB == 0) g_videoMemoryMB = a.memoryMB;
    text += "Driver : " + local(a.driver) + " " + local(a.driverVersion) + "\n";
    text += "Mode : " + std::to_string(f.mode.width) + " x " + std::to_string(f.mode.height) + " " +
            std::to_string(f.mode.bits) + "bit " + std::to_string(refresh) + "Hz\n";
  }
  return text;
}

void writeDiagnosticsReport() {
  // A separate data folder is one that is set and differs from the game folder. It must exist
  // before the log restarts; if it cannot be made, nothing is written and no error is shown.
  const bool ownFolder = g_dataFolder[0] != '\0' && std::strcmp(g_dataFolder, g_gameFolder) != 0;
  if (ownFolder && !ensureFolder(g_dataFolder)) return;
  // restartLog empties the log file. On failure the errno text is shown and no report is written.
  if (!restartLog()) {
    reportError(std::string("PrintVideoController\nInformation.txt ") + std::strerror(errno));
    return;
  }
  appendLogLines(formatDiagnosticsReport(gatherMachineFacts()));
  // What the script reported before `screen` stood in the file the restart emptied.
  appendEarlyReports();
}
