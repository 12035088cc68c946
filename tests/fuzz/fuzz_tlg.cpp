// libFuzzer target: the TLG reader (raw TLG5/TLG6 and the container) through the file front.
#include <cstddef>
#include <cstdint>

#include "images/image.h"
#include "images/tlg_kernels.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  if (size > (1u << 24)) return 0;
  int width = 0, height = 0, bits = 0;
  loadHeader(data, int(size), &width, &height, &bits);
  // Larger pictures take the same paths and only measure the allocator and memset.
  if (int64_t(width) * int64_t(height) > (int64_t(1) << 14)) return 0;
  // Rotate through the portable kernels, the SSE2 selection and the AVX2/BMI2 variants.
  initTlgKernels();
  if (size % 3) selectTlgKernels();
  if (size % 3 == 2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) {
    composeTlg5Planes3 = composeTlg5Planes3Avx2;
    composeTlg5Planes4 = composeTlg5Planes4Avx2;
    fillWords32 = fillWords32Avx2;
    decodeTlg6GolombFirst = decodeTlg6GolombFirstBmi2;
    decodeTlg6GolombByte = decodeTlg6GolombByteBmi2;
    decodeTlg6GolombGroup = decodeTlg6GolombGroupLanesBmi2;
    decodeTlg6Group = decodeTlg6GroupAvx2;
  }
  g_tlgKernelsReady = 1;
  Image* image = loadImage(data, int(size));
  freeImage(&image);
  int left = 0, top = 0, mode = 0;
  loadTags(data, int(size), &left, &top, &mode);
  return 0;
}
