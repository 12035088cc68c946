// The plug-in support exports, and plain-named (C linkage) entries for the engine
// functions plug-ins call that have C++ linkage inside the engine. The executable's
// export list is plugin_host/plugin_exports.list.
#include "plugin_host/plugin_exports.h"

#include <string>

#include "images/images.h"
#include "runtime/convert.h"
#include "runtime/fastmath.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/display_modes.h"
#include "shell/shell.h"

// Stores the address of the current command's name through `text` and hands `text` back, so a null
// argument returns null and writes nothing.
char** getErrorCmd(char** text) {
  if (text) *text = currentCommandName;
  return text;
}

// Gives out the addresses of the engine's work buffer pointer and of its capacity, not their
// values, so a plug-in reads and may replace both; a null argument is skipped.
void getFileMemory(char*** buffer, uint32_t** capacity) {
  if (buffer) *buffer = &g_workBuffer;
  if (capacity) *capacity = &g_workBufferCapacity;
}

int getScreenWidth() { return g_canvasWidth; }

// The game height scaled to the canvas width: height × canvasWidth / gameWidth. For a 640×480 game
// on a 1280 canvas, 480 × 1280 = 614400, and 614400 / 640 = 960.
int getScreenHeight() {
  // A wrapping 32-bit product, which plug-ins see; a zero width (no screen yet) gives 0.
  int32_t width = g_gameSize[0];
  // Multiplying as unsigned makes an overflowing product wrap to a defined 32-bit value instead of
  // being undefined behaviour.
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(g_gameSize[1]) * static_cast<uint32_t>(g_canvasWidth));
  // Besides a zero width, this catches INT32_MIN / -1, the one signed division whose result does
  // not fit in 32 bits.
  if (width == 0 || (width == -1 && product == INT32_MIN)) return 0;
  return product / width;
}

// Writes the engine's Lua state through `state`; a null pointer is ignored.
void getVMLua(lua_State** state) {
  if (state) *state = g_pLuaState;
}

// As getVMLua, for the Squirrel VM.
void getVMSquirrel(void** vm) {
  if (vm) *vm = g_pSquirrelVM;
}

// C-linkage entries under the engine's own names. Inside this namespace they do not
// clash with the C++ functions of the same name, which they forward to.
namespace plugin_exports {
extern "C" {

// The leading `::` reaches the engine's C++ function in the global namespace rather than this
// C-linkage entry of the same name, which would call itself.
float atan2_fast(int32_t y, int32_t x) { return ::atan2_fast(y, x); }

// A null message reaches the engine as an empty string; errord below does the same.
void errorc(const char* message, int fatal) { ::errorc(message ? message : "", fatal); }
void errord(const char* message, int fatal) { ::errord(message ? message : "", fatal); }
// Returns 0 without loading when any pointer is null; otherwise the plug-in's buffer, size and
// capacity are passed on by reference, so the engine's loader writes into them directly.
int loadFile(const char* name, char** buffer, uint32_t* size, uint32_t* capacity) {
  if (!name || !buffer || !size || !capacity) return 0;
  // The report of a missing file names it as the plug-in gave it (as the sd export does).
  const std::string outer = holdNameAsWritten(name);
  const int loaded = ::loadFile(name, *buffer, *size, *capacity);
  holdNameAsWritten(outer);
  return loaded;
}

Image* createImage(int width, int height, int bits) { return ::createImage(width, height, bits); }
void freeImage(Image** image) { ::freeImage(image); }
Image* loadImage(const void* data, int size) { return ::loadImage(data, size); }
void loadHeader(const void* data, int size, int* width, int* height, int* bits) {
  ::loadHeader(data, size, width, height, bits);
}
int loadTags(const void* data, int size, int* left, int* top, int* mode) {
  return ::loadTags(data, size, left, top, mode);
}
int loadImageData(Image* image, const void* data, int size, void* buffer, int bufferSize) {
  return ::loadImageData(image, data, size, buffer, bufferSize);
}
// The export keeps the name saveImage but forwards to the engine's saveNamedImage, whose first
// argument is a path.
int saveImage(const char* path, Image* image, int format, int depth, int level, int option) {
  return ::saveNamedImage(path, image, format, depth, level, option);
}

// The plain form writes into `target` from a separate `source`; the form ending in 2 below takes
// one image pointer and works in place. The rotate, clipping, trimming and flip pairs follow the
// same split.
int resizeImage(Image** target, const Image* source, double a, double b, int kind, int reduceMethod,
                int enlargeMethod) {
  return ::resizeImage(target, source, a, b, kind, reduceMethod, enlargeMethod);
}
int resizeImage2(Image** image, double a, double b, int kind, int reduceMethod, int enlargeMethod) {
  return ::resizeImage2(image, a, b, kind, reduceMethod, enlargeMethod);
}
int rotateImage(Image** target, const Image* source, double degrees, double scale, int method) {
  return ::rotateImage(target, source, degrees, scale, method);
}
int rotateImage2(Image** image, double degrees, double scale, int method) {
  return ::rotateImage2(image, degrees, scale, method);
}

// Arguments pass through unchanged; `mode`, `opacity` and `grow` keep the meaning the engine's
// blendImage gives them.
int blendImage(Image** target, const Image* source, int mode, int x, int y, int opacity, int grow) {
  return ::blendImage(target, source, mode, x, y, opacity, grow);
}
int compositeImage(Image** target, const Image* source, int kind, int x, int y, int grow) {
  return ::compositeImage(target, source, kind, x, y, grow);
}
int copyImage(Image** target, const Image* source) { return ::copyImage(target, source); }
int eraseImage(Image* image, int x, int y, int width, int height) { return ::eraseImage(image, x, y, width, height); }
int differenceImage(Image** target, const Image* base, int mode, int keyColour) {
  return ::differenceImage(target, base, mode, keyColour);
}

int bcImage(Image* image, int brightness, int contrast) { return ::bcImage(image, brightness, contrast); }
int colImage(Image* image, int kind, uint32_t colour) { return ::colImage(image, kind, colour); }
int colorImage(Image* image, int red, int green, int blue) { return ::colorImage(image, red, green, blue); }
int color2colorImage(Image* image, uint32_t from, uint32_t to, int kind) {
  return ::color2colorImage(image, from, to, kind);
}
int grayscalImage(Image* image) { return ::grayscalImage(image); }
int hslImage(Image* image, int hue, int saturation, int lightness) {
  return ::hslImage(image, hue, saturation, lightness);
}
int negaposiImage(Image* image) { return ::negaposiImage(image); }
int blurImage(Image* image, int rx, int ry) { return ::blurImage(image, rx, ry); }
int mosaicImage(Image* image, int tileWidth, int tileHeight) { return ::mosaicImage(image, tileWidth, tileHeight); }

// The export keeps the spelling DurtyTransparency, the name of the engine function it forwards to.
int DurtyTransparency(Image* image, int n) { return ::DurtyTransparency(image, n); }
int clippingImage(Image** target, const Image* source, int x, int y, int width, int height) {
  return ::clippingImage(target, source, x, y, width, height);
}
int clippingImage2(Image** image, int x, int y, int width, int height) {
  return ::clippingImage2(image, x, y, width, height);
}
int trimmingImage(Image** target, const Image* source, int sides, int symmetric, int align) {
  return ::trimmingImage(target, source, sides, symmetric, align);
}
int trimmingImage2(Image** image, int sides, int symmetric, int align) {
  return ::trimmingImage2(image, sides, symmetric, align);
}
int flipHorizontalImage(Image** target, const Image* source) { return ::flipHorizontalImage(target, source); }
int flipHorizontalImage2(Image** image) { return ::flipHorizontalImage2(image); }
int flipVerticalImage(Image** target, const Image* source) { return ::flipVerticalImage(target, source); }
int flipVerticalImage2(Image** image) { return ::flipVerticalImage2(image); }

// Input: the cursor in game coordinates, held keys, one message-pump pass.
void getCursorPos(int* x, int* y) { ::getCursorPos(x, y); }
// Forwards to the engine's getDisplayPos; only the pointers given are passed on.
void getDisplayPos(int* x, int* y) { ::getDisplayPos(x, y); }
int getPushKey(int key) { return ::getPushKey(key); }
// `glide` and `gameCoords` are handed over as given; the engine's setCursorPos decides how the
// position is read and moved.
void setCursorPos(int x, int y, int glide, int gameCoords) { ::setCursorPos(x, y, glide, gameCoords); }
// Runs a single pass of the engine's message pump and returns.
void nowMessage() { ::nowMessage(); }

}  // extern "C"
}  // namespace plugin_exports

// The string conversions keep C++ linkage; naming them here keeps them in the executable
// for the export list even when no engine code calls them.
namespace {
// Taking each function's address keeps it referenced, and `gnu::used` keeps this unread array from
// being discarded, so the linker retains every conversion for the export list.
[[gnu::used]] const void* const kStringConversions[] = {
    reinterpret_cast<const void*>(&itos10),   reinterpret_cast<const void*>(&itos16),
    reinterpret_cast<const void*>(&itos32),   reinterpret_cast<const void*>(&lltos10),
    reinterpret_cast<const void*>(&ultos10),  reinterpret_cast<const void*>(&ttos10),
    reinterpret_cast<const void*>(&ulltos10), reinterpret_cast<const void*>(&ulltos16),
    reinterpret_cast<const void*>(&ulltos32), reinterpret_cast<const void*>(&dtos10),
    reinterpret_cast<const void*>(&ftos10),   reinterpret_cast<const void*>(&stoi10),
    reinterpret_cast<const void*>(&stoul10),  reinterpret_cast<const void*>(&stoi16),
    reinterpret_cast<const void*>(&stoi32),   reinterpret_cast<const void*>(&stoll10),
    reinterpret_cast<const void*>(&stoull10), reinterpret_cast<const void*>(&stoull16),
    reinterpret_cast<const void*>(&stoull32), reinterpret_cast<const void*>(&stod10),
    reinterpret_cast<const void*>(&stof10),
};
}  // namespace
