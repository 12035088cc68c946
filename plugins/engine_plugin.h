// The engine's interface for plug-in libraries (64-bit Linux).
//
// A plug-in is a shared library a script loads with `loadLibrary "name.dll"`: the engine
// tries the path as given (relative to the game folder), then "plugin/" + path, and a
// name ending ".dll" also as ".so". It is opened with RTLD_NOW | RTLD_LOCAL, so every
// engine function it uses must be one of the names below, which the executable exports;
// link the plug-in with nothing but its own libraries (undefined symbols are resolved
// against the engine at load).
//
// What the engine calls in a plug-in:
// - its constructors at load and destructors at `freeLibrary` or the end of the run
//   (`__attribute__((constructor))` takes the place of DllMain); during a constructor
//   getErrorCmd names "loadLibrary";
// - `extern "C" void DeviceLost(void)` before the renderer releases its targets, and
//   `extern "C" void DeviceReset(void)` after it has created or re-created them; both
//   optional, results ignored, main thread only. While they run a script VM (Squirrel when
//   one exists, else Lua when one exists) is the current host.
//
// Calling rules: every export is a plain function (or, for the maths slots, a pointer to
// one) with the x86-64 System V convention, the compiler's default: integer and pointer
// arguments in rdi, rsi, rdx, rcx, r8, r9, floating-point ones in xmm0-xmm7, the rest on
// the stack, which the caller removes; results in rax or xmm0. `int` is 32 bits, `long`
// and pointers 64. The names in extern "C" have no decoration; the string forms at the
// end keep their C++ names (libstdc++'s new std::string ABI). There are no ordinals and
// no module name: a plug-in names the functions and the dynamic linker finds them in the
// executable. Records are laid out as declared, with the natural alignment of each field
// (offsets given for 64-bit builds).
//
// Text is Shift-JIS (CP932) bytes unless a name says otherwise. Blocks the conversions
// or loadFile hand out are released with freeMemory (loadFile's buffer only when it is
// not the shared work buffer).
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Image record: 32-bit pixels 0xAARRGGBB, rows top first, no gaps.
typedef struct EngineImage {
  char name[256];      // offset 0: base image of a difference image; empty for a whole picture
  int32_t left;        // offset 256: placement on the base image
  int32_t top;
  int32_t mode;
  int32_t width;
  int32_t height;
  int32_t bits;        // 24 or 32
  int32_t pixelCount;  // offset 280: width * height
  uint32_t* pixels;    // 16-byte aligned, at offset 288 (record of 296 bytes)
} EngineImage;

// Number <-> text (buffer forms; the std::string forms keep C++ names, see below).
char* itoa10(int32_t value, char* buffer);
char* itoa16(uint32_t value, char* buffer);
char* itoa32(uint32_t value, char* buffer);
char* lltoa10(int64_t value, char* buffer);
char* ulltoa10(uint64_t value, char* buffer);
char* ulltoa16(uint64_t value, char* buffer);
char* ulltoa32(uint64_t value, char* buffer);
char* ultoa10(uint32_t value, char* buffer);
char* ttoa10(uint32_t value, char* buffer);
char* dtoa10(double value, char* buffer);
char* ftoa10(float value, char* buffer);
int32_t atoi10(const char* text);
uint32_t atoul10(const char* text);
uint32_t atoi16(const char* text);
uint32_t atoi32(const char* text);
int64_t atoll10(const char* text);
uint64_t atoull10(const char* text);
uint64_t atoull16(const char* text);
uint64_t atoull32(const char* text);
double atod10(const char* text);
float atof10(const char* text);

// Hashes.
uint32_t crc32_hash(const char* text);
uint32_t crc32_hash2(const void* data, unsigned int size);
uint64_t crc64_hash(const char* text);
uint64_t crc64_hash2(const void* data, unsigned int size);

// Text conversions: *length holds the source's byte length on entry and the result's on
// return; the result is released with freeMemory.
uint16_t* sjis_to_utf16(const char* src, unsigned int* length);
char* sjis_to_utf8(const char* src, unsigned int* length);
char* sjis_to_utf8_s(char* src, unsigned int* length, unsigned int capacity);
char* utf16_to_sjis(const uint16_t* src, unsigned int* length);
char* utf16_to_utf8(const uint16_t* src, unsigned int* length);
char* utf8_to_sjis(const char* src, unsigned int* length);
uint16_t* utf8_to_utf16(const char* src, unsigned int* length);

// Fast maths: atan2_fast is a function; the others are slots (call through them).
float atan2_fast(int32_t y, int32_t x);
extern float (*sin_simd)(const float* angle);
extern float (*cos_simd)(const float* angle);
extern void (*sincos_simd)(float* sine, float* cosine, const float* angle);
extern float (*sqrt_simd)(const float* x);
extern float (*rsqrt_simd)(const float* x);
extern void* (*memcpy_simd)(void* dst, const void* src, size_t count);

// Plug-in support.
struct lua_State;
void freeMemory(void* block);
char** getErrorCmd(char** text);  // *text = the running command's name buffer
void getFileMemory(char*** buffer, uint32_t** capacity);  // the shared work buffer
int getScreenWidth(void);
int getScreenHeight(void);
void getVMLua(struct lua_State** state);  // null when no Lua state exists
void getVMSquirrel(void** vm);            // null when no Squirrel VM exists

// Squirrel: a plug-in links the Squirrel library ("squirrel.h") itself and extends the
// engine's VM (from getVMSquirrel) through these. Functions have Squirrel's native
// signature, SQInteger f(HSQUIRRELVM).
struct SQVM;
typedef int (*EngineSquirrelFunction)(struct SQVM* vm);
typedef struct EngineSquirrelMember {  // 32 bytes; a null name ends a member array
  const char* name;                  // offset 0
  EngineSquirrelFunction function;   // offset 8
  int paramCount;                    // offset 16, as sq_setparamscheck takes it
  const char* typeMask;              // offset 24, idem
} EngineSquirrelMember;
// A root-table function of the given name.
void sq_register_func(struct SQVM* vm, const char* name, EngineSquirrelFunction function);
// An integer constant (while a script runs: a slot of the running call's environment).
void sq_const_int(struct SQVM* vm, const char* name, int value);
// A root-table class whose members are the array's functions with their parameter checks.
void sq_register_class(struct SQVM* vm, const char* name, const EngineSquirrelMember* members);

// Script support: reports (fatal non-zero: log and "Error" box; else standard output).
void errorc(const char* message, int fatal);  // with the script location in front
void errord(const char* message, int fatal);
// Whole file (archives, then loose files) into *buffer, grown to *capacity as needed
// (pass the pointers from getFileMemory to use the shared work buffer); *size 0 reads it
// all and returns the byte count. 1 on success, 0 on failure.
int loadFile(const char* name, char** buffer, uint32_t* size, uint32_t* capacity);

// Input. Game coordinates are those of the script; client coordinates those of the window.
void getCursorPos(int* x, int* y);   // the cursor in game coordinates
void getDisplayPos(int* x, int* y);  // a game-coordinate point to client coordinates, in place
int getPushKey(int key);             // -128 while the virtual key is held, else 0
// Moves the cursor to (x, y) (game coordinates when gameCoords is non-zero, else screen
// coordinates); glide 0 jumps, else it eases there over about distance x glide / 8 ms.
void setCursorPos(int x, int y, int glide, int gameCoords);
void nowMessage(void);  // one message-pump pass

// Sound. The device handle is the engine's own audio device (not a DirectSound object);
// the channel pairs are the settings' volume and enabled words, written without locks.
struct AudioDevice;
void getDirectSound(struct AudioDevice** device);  // null before sd_create
void getVolumeMute(unsigned int index, int** volume, int** enabled);  // index 0-7, else nothing
void getSoundFlag(int** volume, int** enabled);  // StreamBufferSize, GlobalFocus
void getSoundMaster(int** volume, int** enabled);
void getSoundMovie(int** volume, int** enabled);
void getSoundBgm(int** volume, int** enabled);
void getSoundSe(int** volume, int** enabled);
void getSoundSysSe(int** volume, int** enabled);
void getSoundVo(int** volume, int** enabled);
void getSoundSysVo(int** volume, int** enabled);
// Slot 0-29 (else -1): plays now or after delay ms; 0, or -1 when an immediate load failed.
int sd(int slot, const char* name, int fade, int delay, int volume, int pan, int loops, int start);
int sd_stop(int slot, int fade, int delay);  // 0, or -1 when nothing was loaded
int sd_status(int slot);                     // 0 playing (or a request waits), 1 paused, 2 stopped

// Renderer access. The handles are the engine's gpu-layer objects (an OpenGL renderer with
// the Direct3D 9 shape), not Direct3D ones. The writers copy 32-bit pixels (B, G, R, A
// bytes) into a texture's level in the texture's own format, clear the rest of each row
// and the rows below to transparent black, and never write outside that level; they may
// be called from any thread.
struct GpuSystem;
struct GpuDevice;
struct GpuTexture;
void getDirect3D9(struct GpuSystem** system, struct GpuDevice** device);
// A whole width x height image; textureWidth is not read.
void writeTexture2(struct GpuTexture** texture, const uint32_t* pixels, uint8_t level, const int32_t* width,
                   const int32_t* height, const int32_t* textureWidth, const int32_t* textureHeight);
// Tile (column, row) of an image imageWidth wide, tiles being the engine's texture-size
// limit apart; imageHeight and tileTextureWidth are not read.
void writeTexture3(struct GpuTexture** texture, const uint32_t* pixels, uint8_t level, const int32_t* imageWidth,
                   const int32_t* imageHeight, const int32_t* tileTextureWidth, const int32_t* tileTextureHeight,
                   const int32_t* column, const int32_t* row, const int32_t* tileWidth, const int32_t* tileHeight);

// Image library.
EngineImage* createImage(int width, int height, int bits);
void freeImage(EngineImage** image);
EngineImage* loadImage(const void* data, int size);
void loadHeader(const void* data, int size, int* width, int* height, int* bits);
int loadTags(const void* data, int size, int* left, int* top, int* mode);
int loadImageData(EngineImage* image, const void* data, int size, void* buffer, int bufferSize);
int saveImage(const char* path, EngineImage* image, int format, int depth, int level, int option);
int resizeImage(EngineImage** target, const EngineImage* source, double a, double b, int kind, int reduceMethod,
                int enlargeMethod);
int resizeImage2(EngineImage** image, double a, double b, int kind, int reduceMethod, int enlargeMethod);
int rotateImage(EngineImage** target, const EngineImage* source, double degrees, double scale, int method);
int rotateImage2(EngineImage** image, double degrees, double scale, int method);
int blendImage(EngineImage** target, const EngineImage* source, int mode, int x, int y, int opacity, int grow);
int compositeImage(EngineImage** target, const EngineImage* source, int kind, int x, int y, int grow);
int copyImage(EngineImage** target, const EngineImage* source);
int eraseImage(EngineImage* image, int x, int y, int width, int height);
int differenceImage(EngineImage** target, const EngineImage* base, int mode, int keyColour);
int bcImage(EngineImage* image, int brightness, int contrast);
int colImage(EngineImage* image, int kind, uint32_t colour);
int colorImage(EngineImage* image, int red, int green, int blue);
int color2colorImage(EngineImage* image, uint32_t from, uint32_t to, int kind);
int grayscalImage(EngineImage* image);
int hslImage(EngineImage* image, int hue, int saturation, int lightness);
int negaposiImage(EngineImage* image);
int blurImage(EngineImage* image, int rx, int ry);
int mosaicImage(EngineImage* image, int tileWidth, int tileHeight);
int DurtyTransparency(EngineImage* image, int n);
int clippingImage(EngineImage** target, const EngineImage* source, int x, int y, int width, int height);
int clippingImage2(EngineImage** image, int x, int y, int width, int height);
int trimmingImage(EngineImage** target, const EngineImage* source, int sides, int symmetric, int align);
int trimmingImage2(EngineImage** image, int sides, int symmetric, int align);
int flipHorizontalImage(EngineImage** target, const EngineImage* source);
int flipHorizontalImage2(EngineImage** image);
int flipVerticalImage(EngineImage** target, const EngineImage* source);
int flipVerticalImage2(EngineImage** image);

#ifdef __cplusplus
}  // extern "C"

// The string forms of the conversions keep C++ linkage (libstdc++'s std::string).
#include <string>
std::string itos10(int32_t value);
std::string itos16(uint32_t value);
std::string itos32(uint32_t value);
std::string lltos10(int64_t value);
std::string ultos10(uint32_t value);
std::string ttos10(uint32_t value);
std::string ulltos10(uint64_t value);
std::string ulltos16(uint64_t value);
std::string ulltos32(uint64_t value);
std::string dtos10(double value);
std::string ftos10(float value);
int32_t stoi10(std::string text);
uint32_t stoul10(std::string text);
uint32_t stoi16(std::string text);
uint32_t stoi32(std::string text);
int64_t stoll10(std::string text);
uint64_t stoull10(std::string text);
uint64_t stoull16(std::string text);
uint64_t stoull32(std::string text);
double stod10(std::string text);
float stof10(std::string text);
#endif
