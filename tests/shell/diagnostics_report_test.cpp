// The diagnostics report's text from chosen machine facts.
#include "shell/diagnostics_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills every field the report reads with fixed values, so the first test can spell out the whole
// expected text and the second can change only what it checks.
MachineFacts sampleFacts() {
  MachineFacts f;
  f.hostName = "host";
  f.rootFileSystemId = 0x1234;
  f.manufacturer = "Maker";
  f.model = "Box";
  f.osCaption = "Debian GNU/Linux 12 (bookworm)";
  f.osVersion = "6.1.0";
  f.processor.vendor = "AuthenticAMD";
  f.processor.brand = "  Some CPU";
  f.processor.leaf1Edx = 1u << 23 | 1u << 26;  // MMX, SSE2
  f.processor.leaf1Ecx = 1u << 20;            // SSE4.2
  f.processor.mhz = 3400;
  f.processor.cores = 4;
  f.processor.logical = 8;
  // Each pair is size in MB and speed in MHz; a speed of 0 drops the "/ ...MHz" part, as the
  // second RAM line expects.
  f.memory = {{8192, 3200}, {4096, 0}};
  f.freeMB = 1000;
  f.totalMB = 12000;
  f.sound = {{"HDA-Intel", "HDA Intel PCH"}};
  f.video = {{"i915 [8086:3E92]", "i915", "", 0}, {"amdgpu [1002:73BF]", "amdgpu", "1.0", 16368}};
  // The last value, 0, is shown as 60Hz in the expected text.
  f.mode = {1920, 1080, 24, 0};
  return f;
}

TEST(DiagnosticsReportText, LinesFromTheFacts) {
  // Cleared first so the check below shows the formatter itself stored the adapter's memory.
  g_videoMemoryMB = 0;
  // Built by the same function from the same host and id, so this test checks where the identifier
  // goes, not its value.
  const std::string uid = machineIdentifier("host", 0x1234);
  EXPECT_EQ(formatDiagnosticsReport(sampleFacts()),
            "UID : " + uid +
                "\n"
                "Model : Maker / Box\n"
                "OS : Debian GNU/Linux 12 (bookworm) 64bit (6.1.0) \n"
                "CPU : Some CPU ~3400MHz\n"
                "\tPC4 LC8 MMX SSE2 SSE4.2\n"
                "RAM : 8192MB / 3200MHz\n"
                "RAM : 4096MB\n"
                "Memoy : 1000/12000MB\n"
                "Sound : HDA-Intel / HDA Intel PCH\n"
                "GPU : i915 [8086:3E92]\nVRAM : 0MB\nDriver : i915 \nMode : 1920 x 1080 24bit 60Hz\n"
                "GPU : amdgpu [1002:73BF]\nVRAM : 16368MB\nDriver : amdgpu 1.0\nMode : 1920 x 1080 24bit 60Hz\n");
  EXPECT_EQ(g_freeMemoryMB, 1000u);
  EXPECT_EQ(g_videoMemoryMB, 16368u);  // the first adapter that reports any
}

TEST(DiagnosticsReportText, IntelFallbacksAndNoAdapters) {
  MachineFacts f = sampleFacts();
  f.processor.vendor = "GenuineIntel";  // no frequency part
  // The failure text goes between the CPU line and the counts; a logical count of 0 leaves out the
  // "LC" part.
  f.topologyFailure = "GetLogicalProcessorInformation Failure.\n";
  f.fallbackCores = 2;
  f.fallbackLogical = 0;
  // With no adapters, the video driver's name fills the GPU and Driver lines and VRAM shows 0MB.
  f.video.clear();
  f.videoDriver = "x11";
  const std::string text = formatDiagnosticsReport(f);
  EXPECT_NE(text.find("CPU : Some CPU\nGetLogicalProcessorInformation Failure.\n\tPC2 MMX"), std::string::npos) << text;
  EXPECT_NE(text.find("GPU : x11\nVRAM : 0MB\nDriver : x11 \n"), std::string::npos) << text;
}

// The same inputs give the same identifier; changing either input changes it.
TEST(DiagnosticsReportText, IdentifierDependsOnBothInputs) {
  const std::string a = machineIdentifier("host", 1);
  EXPECT_EQ(a, machineIdentifier("host", 1));
  EXPECT_NE(a, machineIdentifier("host", 2));
  EXPECT_NE(a, machineIdentifier("other", 1));
}

}  // namespace
