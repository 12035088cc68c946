// The settings file's key table.
#include "persist/settings_keys.h"

#include <iterator>

#include "graphics/graphics.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "runtime/fastmath.h"
#include "shell/shell.h"

namespace {

// A positive rate sets the software limiter's frame period; anything else leaves the
// period to the screen set-up (the monitor's refresh rate).
void afterLimitFps() {
  if (g_limitFps <= 0) return;
  const int g = gcd(1000, g_limitFps);
  g_framePeriodNum = static_cast<uint32_t>(1000 / g);
  g_framePeriodDen = static_cast<uint32_t>(g_limitFps / g);
}
void afterTextSpeed() { g_curTextSpeed = g_textSpeed; }
void afterAutoWait() { g_curAutoWait = g_autoWait; }
void afterFontStyle() { g_curFontStyle = g_fontStyle; }
void afterFontColor1() { g_curFontColor1 = g_fontColor1; }
void afterFontColor2() { g_curFontColor2 = g_fontColor2; }
void afterFontColor3() { g_curFontColor3 = g_fontColor3; }
void afterFontFile() {
  static_assert(sizeof g_messFontFace == sizeof g_fontFile);
  for (size_t i = 0; i < sizeof g_fontFile; ++i) g_messFontFace[i] = g_fontFile[i];
}

// A decimal value within low..high: kept only where another value would break the engine
// (a display size no screen has, a buffer it cannot allocate, a time that overflows), and
// wide enough for every value the engine itself, its setters and the pack tool write.
constexpr SettingKey r(const char* key, int* global, int32_t low, int32_t high, void (*after)() = nullptr) {
  return {key, kFormDecimal, global, after, low, high};
}
// Any 32-bit decimal value.
constexpr SettingKey n(const char* key, int* global, void (*after)() = nullptr) {
  return r(key, global, INT32_MIN, INT32_MAX, after);
}

// Window sizes and display widths the screen can be made with; window positions a window
// can have on any screen, with room for the frame added to them.
constexpr int32_t kMaxScreenEdge = 16384;
constexpr int32_t kMaxWindowPosition = 1 << 20;
constexpr int32_t kMaxMs = INT32_MAX / 4;  // the way back of a ducking fade and a cursor glide take four times as long
// Elapsed milliseconds times the rate stay within the frame limiter's 32 bits.
constexpr int32_t kMaxLimitFps = 1000;

const SettingKey kSettingKeys[] = {
    n("StartingSetUp", &g_startingSetUp),
    n("ResolutionWindow", &g_resolutionWindow),
    r("Resolution", &g_resolution, 0, kMaxScreenEdge),
    n("FullScreen", &g_fullScreen),
    n("ScreenAspect", &g_screenAspect),
    n("FullMode", &g_fullMode),
    r("WindowWidth", &g_windowWidth, 0, kMaxScreenEdge),
    r("WindowHeight", &g_windowHeight, 0, kMaxScreenEdge),
    n("WindowChange", &g_windowChange),
    n("WindowMenu", &g_windowMenu),
    n("MenuLock1", &g_menuLock1),
    n("WindowPos", &g_windowPos),
    n("WindowMost", &g_windowMost),
    r("ClientLeft", &g_clientLeft, -kMaxWindowPosition, kMaxWindowPosition),
    r("ClientTop", &g_clientTop, -kMaxWindowPosition, kMaxWindowPosition),
    n("CacheAutoSize", &g_cacheAutoSize),
    {"CacheMaxSize", kFormMiB, &g_cacheMaxSize, nullptr, 0, 4095},
    n("LookaHead", &g_lookaHead),
    n("HardwareVertex", &g_hardwareVertex),
    n("VertexShader", &g_vertexShader),
    n("PixelShader", &g_pixelShader),
    n("Interpolation", &g_interpolation),
    n("TextureMax", &g_textureMax),
    n("TexturePow2", &g_texturePow2),
    n("TextureSquare", &g_textureSquare),
    n("MipMap", &g_mipMap),
    n("ColorMode", &g_colorMode),
    n("ColorBlend", &g_colorBlend),
    n("VSyncWait", &g_vsyncWait),
    r("LimitFPS", &g_limitFps, INT32_MIN, kMaxLimitFps, afterLimitFps),
    n("MMX", &g_mmx),
    n("SSE", &g_sse),
    n("SSE2", &g_sse2),
    n("Thread", &g_thread),
    n("PowerSaver", &g_powerSaver),
    n("TaskTray", &g_taskTray),
    {"SystemActive", kFormSystemActive, &g_systemActive, nullptr, 0, 1},
    n("CursorClear", &g_cursorClear),
    r("CursorMove", &g_cursorMove, -kMaxMs, kMaxMs),
    n("EffectSkip", &g_effectSkip),
    n("EffectCancel", &g_effectCancel),
    n("ConfirmSave", &g_confirmDialog[0]),
    n("ConfirmLoad", &g_confirmDialog[1]),
    n("ConfirmQSave", &g_confirmDialog[2]),
    n("ConfirmQLoad", &g_confirmDialog[3]),
    n("ConfirmMove", &g_confirmDialog[4]),
    n("ConfirmDelete", &g_confirmDialog[5]),
    n("ConfirmBack", &g_confirmDialog[6]),
    n("ConfirmNext", &g_confirmDialog[7]),
    n("ConfirmFormat", &g_confirmDialog[8]),
    n("ConfirmReplay", &g_confirmDialog[9]),
    n("ConfirmTitle", &g_confirmDialog[10]),
    n("ConfirmExit", &g_confirmDialog[11]),
    r("TextSpeed", &g_textSpeed, 0, INT32_MAX, afterTextSpeed),
    n("MessageClick", &g_messageClick),
    r("AutoWait", &g_autoWait, 0, INT32_MAX, afterAutoWait),
    n("AutoChar", &g_autoChar),
    r("PointWait", &g_pointWait, 0, 255),
    n("MessageFade", &g_messageFade),
    n("AlreadyReadSkip", &g_alreadyReadSkip),
    n("AlreadyReadAutoSkip", &g_alreadyReadAutoSkip),
    n("AlreadyReadMoment", &g_alreadyReadMoment),
    n("SelectSkipMode", &g_selectSkipMode),
    n("SelectAutoMode", &g_selectAutoMode),
    {"FontFile", kFormText, g_fontFile, afterFontFile},
    n("FontStyle", &g_fontStyle, afterFontStyle),
    {"FontColor1", kFormColor, &g_fontColor1, afterFontColor1},
    {"FontColor2", kFormColor, &g_fontColor2, afterFontColor2},
    {"FontColor3", kFormColor, &g_fontColor3, afterFontColor3},
    n("WindowAlpha", &g_windowAlpha),
    n("HardwareSound", &g_hardwareSound),
    r("StreamBufferSize", &g_volumeMute[kChannelFlag].volume, 1, 1024),
    n("GlobalFocus", &g_volumeMute[kChannelFlag].enabled),
    n("MasterVolume", &g_volumeMute[kChannelMaster].volume),
    n("MasterMute", &g_volumeMute[kChannelMaster].enabled),
    n("MovieVolume", &g_volumeMute[kChannelMovie].volume),
    n("MovieMute", &g_volumeMute[kChannelMovie].enabled),
    n("BgmVolume", &g_volumeMute[kChannelBgm].volume),
    n("BgmMute", &g_volumeMute[kChannelBgm].enabled),
    n("SeVolume", &g_volumeMute[kChannelSe].volume),
    n("SeMute", &g_volumeMute[kChannelSe].enabled),
    n("SysSeVolume", &g_volumeMute[kChannelSysSe].volume),
    n("SysSeMute", &g_volumeMute[kChannelSysSe].enabled),
    n("VoVolume", &g_volumeMute[kChannelVo].volume),
    n("VoMute", &g_volumeMute[kChannelVo].enabled),
    n("SysVoVolume", &g_volumeMute[kChannelSysVo].volume),
    n("SysVoMute", &g_volumeMute[kChannelSysVo].enabled),
    n("VoiceCancel", &g_voiceCancel),
    n("VoiceWait", &g_voiceWait),
    n("BgmVolDown", &g_bgmVolDown),
    n("BgmMax", &g_bgmMax),
    n("BgmMin", &g_bgmMin),
    n("SeVolDown", &g_seVolDown),
    n("SeMax", &g_seMax),
    n("SeMin", &g_seMin),
    r("FadeVolDown", &g_fadeVolDown, -kMaxMs, kMaxMs),
    // The cursor is loaded from CursorFile by the cursor code once it exists.
    {"CursorFile", kFormPath, g_cursorFile, nullptr},
    {"WallPaper", kFormPath, g_wallPaper, nullptr},
};
static_assert(std::size(kSettingKeys) == kNumberedSettingKeys + 2);

}  // namespace

std::span<const SettingKey> settingKeys() { return kSettingKeys; }
