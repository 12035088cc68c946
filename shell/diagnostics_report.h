// The diagnostics report: "Information.txt" in the storage folder starts anew with a short
// description of the machine when the display comes up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine_info.h"

extern uint32_t g_freeMemoryMB;   // free physical memory (MiB) as reported; 0 until then
extern uint32_t g_videoMemoryMB;  // the first adapter's video memory (MiB) that has one

// Everything the report says, gathered from the system.
struct MachineFacts {
  ProgramFileInfo program;
  std::string hostName;
  uint64_t rootFileSystemId = 0;
  std::string manufacturer, model, osCaption, osVersion;
  ProcessorInfo processor;
  std::string topologyFailure;  // "" or the message when the topology could not be read
  int fallbackCores = 0, fallbackLogical = 0;
  std::vector<MemoryModule> memory;
  uint64_t freeMB = 0, totalMB = 0;
  std::vector<SoundCard> sound;
  std::vector<VideoAdapter> video;
  std::string videoDriver;  // stands for the adapters when none is listed
  DisplayModeInfo mode;
};

MachineFacts gatherMachineFacts();
// The report's text (line feeds; the file gets "\r\n") in code-page bytes. Sets
// g_freeMemoryMB and, when still 0, g_videoMemoryMB.
std::string formatDiagnosticsReport(const MachineFacts& facts);
// The machine identifier: the host name and the root file system's id, hashed, in base 32.
std::string machineIdentifier(const std::string& hostName, uint64_t fileSystemId);
// Writes the report; failures are handled inside (a report box when the log cannot be written).
void writeDiagnosticsReport();
