// The ENGINE_TEST_SETTINGS hook.
#include "shell/test_settings_hook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

#include "graphics/device_settings.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "runtime/log.h"
#include "shell/display_modes.h"

namespace {

// Binds a name in ENGINE_TEST_SETTINGS to the global int it writes.
struct TestSetting {
  const char* name;
  int* value;
};

// Names match exactly and with case. The names handled in applyOne before the loop are never
// looked for here.
const TestSetting kTestSettings[] = {
    {"Interpolation", &g_interpolation}, {"ResolutionWindow", &g_resolutionWindow},
    {"Resolution", &g_resolution},       {"WindowWidth", &g_windowWidth},
    {"WindowHeight", &g_windowHeight},   {"FullScreen", &g_fullScreen},
    {"FullMode", &g_fullMode},           {"ScreenAspect", &g_screenAspect},
    {"VSyncWait", &g_vsyncWait},         {"LimitFPS", &g_limitFps},
    {"ColorMode", &g_colorMode},         {"PixelShader", &g_pixelShader},
    {"ColorBlend", &g_colorBlend},       {"TextureMax", &g_textureMax},
    {"StartingSetUp", &g_startingSetUp}, {"LookaHead", &g_lookaHead},
    {"WindowMenu", &g_windowMenu},       {"MenuLock1", &g_menuLock1},
    {"TaskTray", &g_taskTray},           {"PowerSaver", &g_powerSaver},
};

// Handles one trimmed "name=value" item and returns true only when a value was parsed and stored.
bool applyOne(const std::string& item) {
  const size_t eq = item.find('=');
  const std::string name = item.substr(0, eq);
  if (eq == std::string::npos) {
    std::fprintf(stderr, "ENGINE_TEST_SETTINGS: \"%s\" has no value\n", item.c_str());
    return false;
  }
  const std::string text = item.substr(eq + 1);
  char* end = nullptr;
  // strtol must consume the whole text, so "12x" or an empty value is refused. Leading blanks and
  // a sign are accepted, e.g. "a= -5" stores -5.
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') {
    std::fprintf(stderr, "ENGINE_TEST_SETTINGS: \"%s\" is not a whole number\n", item.c_str());
    return false;
  }
  if (name == "CacheMaxSize") {  // MiB, as the settings file holds it
    // The shift turns MiB into bytes in 32 bits, e.g. 64 gives 67108864.
    g_cacheMaxSize = static_cast<uint32_t>(value) << 20;
    return true;
  }
  if (name == "LogLimit") {  // bytes, so a test fills the log quickly
    g_logLimit = static_cast<uint64_t>(value);
    return true;
  }
  if (name == "TextureBudget") {  // MiB, so a test reaches the budget with a few sprites
    gpuSetTextureBudget(static_cast<uint64_t>(value) << 20);
    return true;
  }
  if (name == "TestClock") {  // the clock stands at the value and moves only by sleeps
    clockUseTestTime(true, static_cast<uint32_t>(value));
    return true;
  }
  if (name == "TestClockStep") {  // each read of the test clock then moves it on by the value
    clockStepTestTimeOnRead(static_cast<uint32_t>(value));
    return true;
  }
  for (const TestSetting& s : kTestSettings) {
    if (name != s.name) continue;
    *s.value = static_cast<int>(value);
    // LimitFPS also sets the frame period as the reduced fraction 1000/value ms. For example, 60
    // has gcd 20 and gives 50/3. Zero or less leaves the period unchanged.
    if (s.value == &g_limitFps && value > 0) {  // the frame period follows a fixed rate
      const int g = std::gcd(1000, static_cast<int>(value));
      g_framePeriodNum = static_cast<uint32_t>(1000 / g);
      g_framePeriodDen = static_cast<uint32_t>(value / g);
    }
    return true;
  }
  std::fprintf(stderr, "ENGINE_TEST_SETTINGS: unknown setting \"%s\"\n", name.c_str());
  return false;
}

}  // namespace

// Counts the items applied. Blank items, including the one after a trailing ';', are skipped
// silently, so "A=1;;B=2;" can apply at most 2.
int applyTestSettingsText(const char* text) {
  int applied = 0;
  std::string all = text ? text : "";
  size_t start = 0;
  // The <= lets the text after the last ';' still be visited; an empty text runs once with an
  // empty item.
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string item = all.substr(start, end - start);
    const size_t first = item.find_first_not_of(" \t");
    const size_t last = item.find_last_not_of(" \t");
    // Blanks and tabs around the item are cut before parsing, so " Resolution = 2" becomes
    // "Resolution = 2".
    if (first != std::string::npos && applyOne(item.substr(first, last - first + 1))) ++applied;
    start = end + 1;
  }
  return applied;
}

void applyTestSettings() {
  const char* text = std::getenv("ENGINE_TEST_SETTINGS");
  // An unset or empty variable leaves every setting untouched.
  if (text && *text) applyTestSettingsText(text);
}
