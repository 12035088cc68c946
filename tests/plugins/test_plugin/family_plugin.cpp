// Test plug-in that drives every family of the engine's exports. At load it registers, in
// the engine's Squirrel VM, functions (sq_register_func) and a class (sq_register_class)
// through which a script calls each family when it wants to: input, sound, the renderer's
// texture writers, the image library, conversions and the plug-in support calls.
// export_table.c takes the address of every C-linkage export, the table below that of
// the string forms, so a missing export fails the load.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/sprites/sprites.h"
#include "plugins/engine_plugin.h"
#include "squirrel.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

[[gnu::used]] const void* const kStringExports[] = {
    reinterpret_cast<const void*>(&dtos10),   reinterpret_cast<const void*>(&ftos10),
    reinterpret_cast<const void*>(&itos10),   reinterpret_cast<const void*>(&itos16),
    reinterpret_cast<const void*>(&itos32),   reinterpret_cast<const void*>(&lltos10),
    reinterpret_cast<const void*>(&ttos10),   reinterpret_cast<const void*>(&ulltos10),
    reinterpret_cast<const void*>(&ulltos16), reinterpret_cast<const void*>(&ulltos32),
    reinterpret_cast<const void*>(&ultos10),  reinterpret_cast<const void*>(&stod10),
    reinterpret_cast<const void*>(&stof10),   reinterpret_cast<const void*>(&stoi10),
    reinterpret_cast<const void*>(&stoi16),   reinterpret_cast<const void*>(&stoi32),
    reinterpret_cast<const void*>(&stoll10),  reinterpret_cast<const void*>(&stoul10),
    reinterpret_cast<const void*>(&stoull10), reinterpret_cast<const void*>(&stoull16),
    reinterpret_cast<const void*>(&stoull32),
};
static_assert(sizeof kStringExports / sizeof kStringExports[0] == 21);

SQInteger pushText(HSQUIRRELVM v, const std::string& text) {
  sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
  return 1;
}

SQInteger intArg(HSQUIRRELVM v, SQInteger index) {
  SQInteger value = 0;
  sq_getinteger(v, index, &value);
  return value;
}

const char* textArg(HSQUIRRELVM v, SQInteger index) {
  const SQChar* text = "";
  sq_getstring(v, index, &text);
  return text;
}

std::string cursorText() {
  int x = -1, y = -1;
  getCursorPos(&x, &y);
  return std::to_string(x) + " " + std::to_string(y);
}

// fam_cursor(): the cursor in game coordinates, "x y".
SQInteger famCursor(HSQUIRRELVM v) { return pushText(v, cursorText()); }

// fam_pump(n): n message-pump passes, then the cursor.
SQInteger famPump(HSQUIRRELVM v) {
  for (SQInteger i = intArg(v, 2); i > 0; --i) nowMessage();
  return pushText(v, cursorText());
}

// fam_warp(x, y): the cursor to a game point, then the cursor, the point in client
// coordinates and the state of the left button.
SQInteger famWarp(HSQUIRRELVM v) {
  int x = static_cast<int>(intArg(v, 2)), y = static_cast<int>(intArg(v, 3));
  setCursorPos(x, y, 0, 1);
  getDisplayPos(&x, &y);
  return pushText(v, cursorText() + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(getPushKey(1)));
}

// fam_paint(spriteTable, sprite): writes a 32 x 32 picture, the left half green and the
// right half blue, into the textures of the sprite's objects with writeTexture2.
// spriteTable is the offset of the engine's sprite table in the executable (hexadecimal
// text): a Direct3D plug-in would find a sprite's texture through the device, which the
// opaque gpu handles here do not offer, so the test hands the plug-in the table.
SQInteger famPaint(HSQUIRRELVM v) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&getScreenWidth), &info) || !info.dli_fbase) return pushText(v, "no base");
  const uintptr_t offset = std::strtoull(textArg(v, 2), nullptr, 16);
  auto* table = reinterpret_cast<Sprite* (*)[2]>(static_cast<char*>(info.dli_fbase) + offset);
  const SQInteger number = intArg(v, 3);
  if (number < 0 || number >= kSpriteCount) return pushText(v, "bad sprite");
  static uint32_t pixels[32 * 32];
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = x < 16 ? 0xFF00FF00u : 0xFF0000FFu;
  const int32_t width = 32, height = 32;
  int written = 0;
  for (Sprite* object : table[number]) {
    if (!object || !object->textures[0]) continue;
    writeTexture2(&object->textures[0], pixels, 0, &width, &height, &object->texWidth, &object->texHeight);
    ++written;
  }
  return pushText(v, "painted " + std::string(written ? "yes" : "no"));
}

// fam_sd(slot, name): sd with volume 100, no fade, delay or pan, one pass.
SQInteger famSd(HSQUIRRELVM v) {
  sq_pushinteger(v, sd(static_cast<int>(intArg(v, 2)), textArg(v, 3), 0, 0, 100, 0, 1, 0));
  return 1;
}
SQInteger famStatus(HSQUIRRELVM v) {
  sq_pushinteger(v, sd_status(static_cast<int>(intArg(v, 2))));
  return 1;
}
// fam_stop(slot, fade): stops now.
SQInteger famStop(HSQUIRRELVM v) {
  sq_pushinteger(v, sd_stop(static_cast<int>(intArg(v, 2)), static_cast<int>(intArg(v, 3)), 0));
  return 1;
}

// fam_volumes(): "bgm volume enabled", whether getSoundBgm names the same words as
// getVolumeMute(3), whether each named channel reader names its own pair, and whether
// an index past the table leaves the pointers alone.
SQInteger famVolumes(HSQUIRRELVM v) {
  int* volume = nullptr;
  int* enabled = nullptr;
  getVolumeMute(3, &volume, &enabled);
  int* bgmVolume = nullptr;
  int* bgmEnabled = nullptr;
  getSoundBgm(&bgmVolume, &bgmEnabled);
  void (*const readers[])(int**, int**) = {getSoundFlag, getSoundMaster, getSoundMovie, getSoundBgm,
                                           getSoundSe,   getSoundSysSe,  getSoundVo,    getSoundSysVo};
  bool each = true;
  for (unsigned i = 0; i < 8; ++i) {
    int *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    readers[i](&a, &b);
    getVolumeMute(i, &c, &d);
    each = each && a && a == c && b == d;
  }
  int* untouched = volume;
  getVolumeMute(8, &untouched, nullptr);
  if (!volume || !enabled) return pushText(v, "no channel");
  return pushText(v, "bgm " + std::to_string(*volume) + " " + std::to_string(*enabled) + " " +
                         (bgmVolume == volume && bgmEnabled == enabled ? "same" : "other") + " " +
                         (each ? "each" : "mixed") + " " + (untouched == volume ? "kept" : "changed"));
}

// fam_handles(): whether the renderer's objects and the audio device are there.
SQInteger famHandles(HSQUIRRELVM v) {
  GpuSystem* system = nullptr;
  GpuDevice* device = nullptr;
  getDirect3D9(&system, &device);
  AudioDevice* audio = nullptr;
  getDirectSound(&audio);
  return pushText(v, std::string("handles ") + (system ? "1" : "0") + (device ? "1" : "0") + (audio ? "1" : "0"));
}

// fam_library(file): conversions, hashes, text conversion, the maths slots, the image
// library and loadFile into the shared work buffer.
SQInteger famLibrary(HSQUIRRELVM v) {
  std::string out = "lib";
  char buffer[64];
  out += std::string(" ") + itoa10(-42, buffer) + " " + itos16(255) + " " + dtos10(1.5) + " " +
         std::to_string(stoi10("77"));
  std::snprintf(buffer, sizeof buffer, " %08x", crc32_hash("abc"));
  out += buffer;
  unsigned int length = 2;
  char* utf8 = sjis_to_utf8("\x82\xA0", &length);  // one hiragana letter
  out += " " + std::to_string(length) + (utf8 && std::memcmp(utf8, "\xE3\x81\x82", 3) == 0 ? "ok" : "bad");
  freeMemory(utf8);
  const float zero = 0.0f, four = 4.0f;
  out += " " + std::to_string(static_cast<int>(sin_simd(&zero) * 1000)) + " " +
         std::to_string(static_cast<int>(sqrt_simd(&four) * 1000));

  EngineImage* image = createImage(4, 2, 32);
  if (image) {
    std::memset(image->pixels, 0, 4 * 2 * 4);
    image->pixels[0] = 0xFF102030u;
    flipHorizontalImage2(&image);
    out += image && image->pixels[3] == 0xFF102030u && image->pixels[0] == 0 ? " flipped" : " not flipped";
    freeImage(&image);
    out += image ? " kept" : " freed";
  }

  char** work = nullptr;
  uint32_t* capacity = nullptr;
  getFileMemory(&work, &capacity);
  uint32_t size = 0;
  if (work && capacity && loadFile(textArg(v, 2), work, &size, capacity))
    out += " file:" + std::string(*work, size);
  else
    out += " file missing";
  return pushText(v, out);
}

// Class Family: size() gives the canvas width and the scaled game height; command()
// the running command's name; vms() whether a Lua state and a Squirrel VM exist.
SQInteger familySize(HSQUIRRELVM v) {
  return pushText(v, std::to_string(getScreenWidth()) + "x" + std::to_string(getScreenHeight()));
}
SQInteger familyCommand(HSQUIRRELVM v) {
  char* name = nullptr;
  getErrorCmd(&name);
  return pushText(v, name ? name : "");
}
SQInteger familyVms(HSQUIRRELVM v) {
  lua_State* lua = nullptr;
  void* squirrel = nullptr;
  getVMLua(&lua);
  getVMSquirrel(&squirrel);
  return pushText(v, std::string(lua ? "lua" : "-") + " " + (squirrel == v ? "this vm" : "other vm"));
}

const EngineSquirrelMember kFamilyMembers[] = {
    {"size", familySize, 1, "x"},
    {"command", familyCommand, 1, "x"},
    {"vms", familyVms, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

__attribute__((constructor)) void onLoad() {
  void* vm = nullptr;
  getVMSquirrel(&vm);
  if (!vm) {
    errorc("family_plugin: no Squirrel VM", 0);
    return;
  }
  HSQUIRRELVM v = static_cast<HSQUIRRELVM>(vm);
  sq_register_func(v, "fam_cursor", famCursor);
  sq_register_func(v, "fam_pump", famPump);
  sq_register_func(v, "fam_warp", famWarp);
  sq_register_func(v, "fam_paint", famPaint);
  sq_register_func(v, "fam_sd", famSd);
  sq_register_func(v, "fam_status", famStatus);
  sq_register_func(v, "fam_stop", famStop);
  sq_register_func(v, "fam_volumes", famVolumes);
  sq_register_func(v, "fam_handles", famHandles);
  sq_register_func(v, "fam_library", famLibrary);
  sq_const_int(v, "FAM_SLOT", 3);
  sq_register_class(v, "Family", kFamilyMembers);
}

}  // namespace

// The device notices name the host a plug-in sees: the Squirrel VM, when one exists.
PLUGIN_EXPORT void DeviceReset() {
  void* vm = nullptr;
  getVMSquirrel(&vm);
  std::printf("family reset %s\n", vm ? "vm" : "no vm");
  std::fflush(stdout);
}
PLUGIN_EXPORT void DeviceLost() {
  std::printf("family lost\n");
  std::fflush(stdout);
}
