// Shared set-up of the device tests: a temporary storage folder for "Information.txt",
// the renderer's settings at their defaults, a small canvas, and a clean shutdown.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/graphics.h"
#include "platform/gpu_fake.h"
#include "runtime/paths.h"
#include "script/core/line_loop.h"
#include "shell/main_window.h"

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DeviceTestBase : public testing::Test {
 protected:
  void SetUp() override {
    registerShellHooks();  // the device calls the window shell as in a run
    installRendererHooks();  // and the rooms of the renderer above it
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::string tmpl = testing::TempDir() + "device_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir_ = tmpl + "/";
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", dir_.c_str());
    g_vsyncWait = 2;
    g_colorMode = 0;
    g_hardwareVertex = 1;
    g_vertexShader = 1;
    g_pixelShader = 1;
    g_colorBlend = 1;
    g_textureMax = -1;
    g_texturePow2 = 0;
    g_textureSquare = 0;
    g_mipMap = 1;
    g_interpolation = 0;
    g_fullScreen = 0;
    g_fullMode = 3;
    g_canvasWidth = 64;
    g_canvasHeight = 48;
    g_monitorSize[0] = 128;
    g_monitorSize[1] = 96;
    g_osMajorVersion = 10;
    g_quitRequest = 0;
    g_deviceWindow = nullptr;
    g_pluginDeviceEntries.clear();
    gpuClearFaults();
  }
  void TearDown() override {
    shutdownRenderer();
    gpuStopRecording();
    gpuClearFaults();
    gpuUseFakeDriver(false);
    g_pluginDeviceEntries.clear();
    g_dataFolder[0] = 0;
    g_quitRequest = 0;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string report() const { return readWholeFile(dir_ + "Information.txt"); }
  std::string dir_;
};
