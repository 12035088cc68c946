// Blend modes, the image library's lookup tables, rectangle placement, alpha blend and
// cross-fade, with the slots the graphics subsystem blends and cross-fades through.
#pragma once
#include <cstdint>

struct Image;

// (target, source, x, y, opacity) -> 1 done, 0 failed.
using BlendKernel = int (*)(Image* target, const Image* source, int x, int y, int opacity);
// (out, first, second, weight 0-256) over out's pixel count -> 1 done, 0 failed.
using CrossFadeKernel = int (*)(Image* out, const uint32_t* first, const uint32_t* second,
                                int weight);

constexpr int kBlendModeCount = 22;

// Blend-mode kernels indexed by mode 0-21 (mode 11 is mode 2's kernel).
extern BlendKernel g_blendOps[kBlendModeCount];

// Tables filled once, read-only afterwards, in three groups: a reader makes sure of its
// group first (ensureAlphaTables: modes 0-2 of g_blendTables and every other table up to
// g_divideByN; ensureModeTable(p): mode p of 3-22; ensureRuleTables: the rule ramps).
extern uint8_t g_blendTables[23][65536];   // [p][i * 256 + k]
extern int g_alphaReciprocal[256];
extern int g_alphaWeight256[65536];
extern int g_alphaWeight255[65536];
extern uint8_t g_alphaDivideTable[65536];  // [a * 256 + v]
extern double g_greyWeights[3][256];       // red, green, blue weights
extern const uint8_t* g_divideByN[11];     // n = 3, 5, 6, 7, 9, 10; others null
extern uint8_t g_ruleAlphaTable[512][1024];
extern uint8_t g_ruleAlphaTable4[32][64];

// A pixel's grey level by the weights of its channels (grey JPEG and PNG writes).
inline uint8_t greyOf(uint32_t p) {
  return static_cast<uint8_t>(g_greyWeights[1][(p >> 8) & 0xFF] + g_greyWeights[0][(p >> 16) & 0xFF] +
                              g_greyWeights[2][p & 0xFF] + 0.5);
}

// Slots: blendAlpha / crossFadeImages by default; the CPU dispatch may install the
// vector variants.
extern BlendKernel g_alphaBlendImage;
extern CrossFadeKernel g_crossFadeImages;

// Registers the image kernels' CPU selectors (start-up, before the CPU dispatch). Idempotent.
void registerImageKernelSelectors();
// Each builds its group of tables once (thread-safe; later calls return at once).
void ensureAlphaTables();
void ensureModeTable(int p);  // p 3-22
void ensureModeTables();      // all of 3-22
void ensureRuleTables();
// registerImageKernelSelectors and every table. Idempotent.
void initImageTables();
// Builds every table on a worker thread, so that they are ready before their first use
// (start-up calls it once the first frame is shown).
void buildImageTablesInBackground();

int blendImage(Image** target, const Image* source, int mode, int x, int y, int opacity,
               int grow);

int blendCopy(Image* target, const Image* source, int x, int y, int opacity);
int blendAlpha(Image* target, const Image* source, int x, int y, int opacity);
int blendAdd(Image* target, const Image* source, int x, int y, int opacity);
int blendSubtract(Image* target, const Image* source, int x, int y, int opacity);
int blendMultiply(Image* target, const Image* source, int x, int y, int opacity);
int blendDivide(Image* target, const Image* source, int x, int y, int opacity);
int blendScreen(Image* target, const Image* source, int x, int y, int opacity);
int blendLighten(Image* target, const Image* source, int x, int y, int opacity);
int blendDarken(Image* target, const Image* source, int x, int y, int opacity);
int blendDifference(Image* target, const Image* source, int x, int y, int opacity);
int blendExclusion(Image* target, const Image* source, int x, int y, int opacity);
int blendColorDodge(Image* target, const Image* source, int x, int y, int opacity);
int blendLinearBurn(Image* target, const Image* source, int x, int y, int opacity);
int blendColorBurn(Image* target, const Image* source, int x, int y, int opacity);
int blendOverlay(Image* target, const Image* source, int x, int y, int opacity);
int blendHardLight(Image* target, const Image* source, int x, int y, int opacity);
int blendSoftLight(Image* target, const Image* source, int x, int y, int opacity);
int blendVividLight(Image* target, const Image* source, int x, int y, int opacity);
int blendLinearLight(Image* target, const Image* source, int x, int y, int opacity);
int blendPinLight(Image* target, const Image* source, int x, int y, int opacity);
int blendHardMix(Image* target, const Image* source, int x, int y, int opacity);

// The table-driven kernel shared by modes 2-21, through g_blendTables[p] (p 3-22).
int blendByTable(Image* target, const Image* source, int x, int y, int opacity, int p, const char* tag);

// Copies the overlapping rectangle of source into target at (x, y). Tag "-CMP".
int copyImageRect(Image* target, const Image* source, int x, int y);

int crossFadeImages(Image* out, const uint32_t* first, const uint32_t* second, int weight);

// The vector variants. blendAlphaMmx divides by 256 where blendAlpha divides by 255 when
// the target is opaque; the cross-fade variants equal crossFadeImages. Each exists in a
// portable form (the reference) and SSE2 and AVX2 forms bit-identical to it.
int blendAlphaMmx(Image* target, const Image* source, int x, int y, int opacity);
int blendAlphaMmxPortable(Image* target, const Image* source, int x, int y, int opacity);
int blendAlphaMmxSse2(Image* target, const Image* source, int x, int y, int opacity);
int blendAlphaMmxAvx2(Image* target, const Image* source, int x, int y, int opacity);
int crossFadeImagesMmx(Image* out, const uint32_t* first, const uint32_t* second, int weight);
int crossFadeImagesSse2(Image* out, const uint32_t* first, const uint32_t* second, int weight);
int crossFadeImagesAvx2(Image* out, const uint32_t* first, const uint32_t* second, int weight);

// Installs the variants the feature word (runtime/cpu.h) allows into the image slots
// (blend, cross-fade, bilinear resize and rotate); registered with the CPU dispatch.
void selectImageKernels(uint32_t features);
