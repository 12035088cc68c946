// The lookup tables of the image library, each group built at its first use or by the
// worker that start-up leaves them to once the first frame is shown, whichever comes first:
// building all of them at start-up cost more than a tenth of the time to the first frame.
// A blend-mode table is built on its own, so that a mode used before the worker reaches it
// costs only its own table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "images/blend.h"
#include "images/yuv.h"
#include "runtime/cpu.h"

uint8_t g_blendTables[23][65536];
int g_alphaReciprocal[256];
int g_alphaWeight256[65536];
int g_alphaWeight255[65536];
uint8_t g_alphaDivideTable[65536];
double g_greyWeights[3][256];
const uint8_t* g_divideByN[11];
uint8_t g_ruleAlphaTable[512][1024];
uint8_t g_ruleAlphaTable4[32][64];

namespace {

uint8_t divide3[256 * 3], divide5[256 * 5], divide6[256 * 6], divide7[256 * 7],
    divide9[256 * 9], divide10[256 * 10];

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

int vividLight(int i, int k) {
  if (k < 128) return k == 0 ? 0 : std::max(255 + (255 * i - 65025) / (2 * k), 0);
  return k == 255 ? 255 : std::min(255 * i / (2 * (255 - k)), 255);
}

int blendValue(int p, int i, int k) {
  switch (p) {
    case 0: return (255 - i) * k / 255;
    case 1: return i * k / 255;
    case 2: return i + (255 - i) * k / 255;
    case 3: return std::min(i + k, 255);
    case 4: return std::max(i + k - 255, 0);
    case 5: return k == 255 ? 255 : std::min(255 * i / (255 - k), 255);
    case 6: return k == 0 ? 0 : std::max(255 + (255 * i - 65025) / k, 0);
    case 7: return k;
    case 8: return std::max(i - k, 0);
    case 9: return i * k / 255;
    case 10: return k == 0 ? i : std::min(255 * i / k, 255);
    case 11: return i + k - i * k / 255;
    case 12: return std::min(i, k);
    case 13: return std::max(i, k);
    case 14: return std::abs(i - k);
    case 15: return i + k - (2 * i * k) / 255;
    case 16: return i < 128 ? (2 * i * k) / 255 : 2 * (i + k) - (2 * i * k) / 255 - 255;
    case 17: return k < 128 ? (2 * i * k) / 255 : 2 * (i + k) - (2 * i * k) / 255 - 255;
    case 18: {
      double e = k < 128 ? 2.0 - k / 127.5 : 127.5 / k;
      return static_cast<int>(std::pow(i / 255.0, e) * 255.0);
    }
    case 19: return vividLight(i, k);
    case 20: return clampByte(i + 2 * k - 255);
    case 21: return k < 128 ? std::min(i, 2 * k) : std::max(i, 2 * k - 255);
    case 22: return vividLight(i, k) >= 128 ? 255 : 0;
  }
  return 0;
}

void fillDivide(uint8_t* table, int n) {
  for (int s = 0; s < 256 * n; ++s) table[s] = static_cast<uint8_t>(s / n);
  g_divideByN[n] = table;
}

// Blend modes 0-2 (the alpha blend and the cross-fade) and the small tables.
void buildAlphaTables() {
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 256; ++k)
        g_blendTables[p][i * 256 + k] = static_cast<uint8_t>(blendValue(p, i, k));

  g_alphaReciprocal[0] = 0;
  for (int a = 1; a < 256; ++a) g_alphaReciprocal[a] = static_cast<int>(65535.0 / a + 0.5);

  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 256; ++k) {
      g_alphaWeight256[i * 256 + k] = i == 0 ? 0 : static_cast<int>(256.0 * k / i + 0.5);
      g_alphaWeight255[i * 256 + k] = i == 0 ? 0 : static_cast<int>(255.0 * k / i + 0.5);
      g_alphaDivideTable[i * 256 + k] =
          static_cast<uint8_t>(i == 0 ? 0 : k > i ? 255 : 255 * k / i);
    }

  for (int v = 0; v < 256; ++v) {
    g_greyWeights[0][v] = v * 0.298912;
    g_greyWeights[1][v] = v * 0.586611;
    g_greyWeights[2][v] = v * 0.114477;
  }

  fillDivide(divide3, 3);
  fillDivide(divide5, 5);
  fillDivide(divide6, 6);
  fillDivide(divide7, 7);
  fillDivide(divide9, 9);
  fillDivide(divide10, 10);
}

// Blend mode p of 3-22: a table-driven kernel or a colour operation.
void buildModeTable(int p) {
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 256; ++k) g_blendTables[p][i * 256 + k] = static_cast<uint8_t>(blendValue(p, i, k));
}

// The alpha ramps of rule transitions and masks.
void buildRuleTables() {
  for (int n = 0; n < 1024; ++n) g_ruleAlphaTable[0][n] = 255;
  for (int f = 1; f < 512; ++f)
    for (int n = 0; n < 1024; ++n)
      g_ruleAlphaTable[f][n] = static_cast<uint8_t>(clampByte((255 * n - 65025) / f));
  for (int n = 0; n < 64; ++n) g_ruleAlphaTable4[0][n] = 0x0F;
  for (int e = 1; e < 32; ++e)
    for (int n = 0; n < 64; ++n) {
      int v = (15 * n - 225) / e;
      v = v < 0 ? 0 : v > 15 ? 15 : v;
      g_ruleAlphaTable4[e][n] = static_cast<uint8_t>(v * 16);
    }
}

std::once_flag g_alphaTablesBuilt, g_ruleTablesBuilt, g_modeTableBuilt[23];

}  // namespace

void ensureAlphaTables() { std::call_once(g_alphaTablesBuilt, buildAlphaTables); }
void ensureModeTable(int p) { std::call_once(g_modeTableBuilt[p], buildModeTable, p); }
void ensureModeTables() {
  for (int p = 3; p < 23; ++p) ensureModeTable(p);
}
void ensureRuleTables() { std::call_once(g_ruleTablesBuilt, buildRuleTables); }

void registerImageKernelSelectors() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerCpuKernelSelector(selectImageKernels);
    registerCpuKernelSelector(selectYuvKernel);
  });
}

void initImageTables() {
  registerImageKernelSelectors();
  ensureAlphaTables();
  ensureModeTables();
  ensureRuleTables();
}

void buildImageTablesInBackground() {
  static std::once_flag once;
  std::call_once(once, [] {
    // At the game's own priority: a first use that comes while the worker builds a group
    // waits for it, and a worker of the lowest priority would keep the game waiting for
    // as long as other programs keep every processor busy (minutes on a loaded machine).
    // Nothing waits for it at exit: the tables are plain memory.
    std::thread([] {
      ensureAlphaTables();
      ensureRuleTables();
      ensureModeTables();
    }).detach();
  });
}
