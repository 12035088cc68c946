// Inner loops of the TLG readers, held in slots that start portable and are replaced by
// processor-specific variants once per process. Every variant gives the portable result.
#pragma once
#include <cstddef>
#include <cstdint>

using FillWords32Fn = void (*)(uint32_t* dst, long count, uint32_t value);
// Decodes the LZSS stream in[0..inLength) through ring (4096 bytes, then 16 writable spare
// bytes whose content does not matter) from ring position r
// into out, writing at most outCapacity bytes; returns the new ring position and sets
// *produced to the bytes written.
using ExpandSlideLzssFn = int (*)(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inLength,
                                  uint8_t* ring, int r, size_t* produced);
// One TLG5 row below `above` (three planes: alpha 255).
using ComposeTlg5Planes3Fn = void (*)(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                                      const uint8_t* r, int width);
using ComposeTlg5Planes4Fn = void (*)(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                                      const uint8_t* r, const uint8_t* a, int width);
// Golomb stream of one colour of one group: `count` values into bytes at out with a 4-byte
// stride; the first-colour form zeroes bytes 1-3 of each word. `bytes` is the stream's
// length; the buffer must hold 16 readable zero bytes after it. False when the stream runs
// past its end or codes a run beyond `count`.
using DecodeTlg6GolombFn = bool (*)(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
// All Golomb streams of one group at once: stream c (bits[c], bytes[c]) gives byte c of
// each of the `count` residual words; a null bits[c] (a skipped colour) or a colour at or
// beyond `colours` leaves 0 in its byte. Streams need 16 readable zero bytes after them.
// False as the single-colour form.
using DecodeTlg6GolombGroupFn = bool (*)(uint32_t* out, long count, const uint8_t* const* bits,
                                         const size_t* bytes, int colours);
// Reconstructs blocks [first, limit) of one image row; see readTlg6 for the arguments.
// Filter types must be 0-31.
using DecodeTlg6BlocksFn = void (*)(const uint32_t* upper, uint32_t* out, int width, int first, int limit,
                                    const uint8_t* filters, int blockStride, const uint32_t* residuals,
                                    uint32_t initial, int oddSkip, int forward);
// All full 8-pixel blocks [0, count) of a row.
using DecodeTlg6RowFn = void (*)(const uint32_t* upper, uint32_t* out, int width, int count,
                                 const uint8_t* filters, int blockStride, const uint32_t* residuals,
                                 uint32_t initial, int oddSkip, int forward);

// All rows of one group: out[r] is image row y0 + r for r < rows (1 to 8; y0 is a multiple
// of 8), upper the row above the group (the initial row for the first group), filters the
// group's filter types (0-31), residuals as the Golomb decoders left them. scratch holds
// tlg6GroupScratchWords(width) words, 16-byte aligned.
using DecodeTlg6GroupFn = void (*)(const uint32_t* upper, uint32_t* const* out, int rows, int width,
                                   const uint8_t* filters, const uint32_t* residuals, uint32_t initial,
                                   uint32_t* scratch);
inline size_t tlg6GroupScratchWords(int width) { return (size_t(width) + 24) * 10 + 16; }

extern FillWords32Fn fillWords32;
extern ExpandSlideLzssFn expandSlideLzss;
extern ComposeTlg5Planes3Fn composeTlg5Planes3;
extern ComposeTlg5Planes4Fn composeTlg5Planes4;
extern DecodeTlg6GolombFn decodeTlg6GolombFirst;
extern DecodeTlg6GolombFn decodeTlg6GolombByte;
extern DecodeTlg6GolombGroupFn decodeTlg6GolombGroup;
extern DecodeTlg6RowFn decodeTlg6Row;
extern DecodeTlg6BlocksFn decodeTlg6Blocks;
extern DecodeTlg6GroupFn decodeTlg6Group;

extern uint8_t g_tlgGolombBitLength[1024][4];
extern const uint16_t g_tlgGolombTable[4][9];
extern uint8_t g_tlgLowBitTable[4096];
extern int g_tlgKernelsReady;

void initTlgKernels();    // portable slots and the tables
void selectTlgKernels();  // variants by g_cpuFeatures
// Runs both once per process (first TLG load or save).
void ensureTlgKernels();

// The 4096-byte starting ring of the TLG6 filter types.
void fillTlg6FilterRing(uint8_t* ring);

// Every variant, for the tests and the selection.
void fillWords32Portable(uint32_t* dst, long count, uint32_t value);
int expandSlideLzssSse2(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inLength, uint8_t* ring,
                        int r, size_t* produced);
void fillWords32Sse2(uint32_t* dst, long count, uint32_t value);
void fillWords32Avx2(uint32_t* dst, long count, uint32_t value);
int expandSlideLzssPortable(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inLength,
                            uint8_t* ring, int r, size_t* produced);
void composeTlg5Planes3Portable(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                                const uint8_t* r, int width);
void composeTlg5Planes4Portable(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                                const uint8_t* r, const uint8_t* a, int width);
void composeTlg5Planes3Sse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, int width);
void composeTlg5Planes4Sse2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                           const uint8_t* r, const uint8_t* a, int width);
void composeTlg5Planes3Avx2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, int width);
void composeTlg5Planes4Avx2(uint32_t* out, const uint32_t* above, const uint8_t* b, const uint8_t* g,
                            const uint8_t* r, const uint8_t* a, int width);
// The 12-bit window decoder and the bit-scan decoder.
bool decodeTlg6GolombFirstPortable(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
bool decodeTlg6GolombBytePortable(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
bool decodeTlg6GolombFirstScan(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
bool decodeTlg6GolombByteScan(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
bool decodeTlg6GolombFirstBmi2(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
bool decodeTlg6GolombByteBmi2(uint8_t* out, long count, const uint8_t* bits, size_t bytes);
// The group form: colour by colour with the portable decoder, and the interleaved decoder
// that runs the colours side by side so their serial chains overlap. The BMI2 form (x86-64)
// takes a run end and up to two values in one step without branching on the run end.
// Neither writes beyond the `count` words.
bool decodeTlg6GolombGroupPortable(uint32_t* out, long count, const uint8_t* const* bits, const size_t* bytes,
                                   int colours);
bool decodeTlg6GolombGroupLanes(uint32_t* out, long count, const uint8_t* const* bits, const size_t* bytes,
                                int colours);
bool decodeTlg6GolombGroupLanesBmi2(uint32_t* out, long count, const uint8_t* const* bits, const size_t* bytes,
                                    int colours);
void decodeTlg6BlocksPortable(const uint32_t* upper, uint32_t* out, int width, int first, int limit,
                              const uint8_t* filters, int blockStride, const uint32_t* residuals,
                              uint32_t initial, int oddSkip, int forward);
void decodeTlg6RowPortable(const uint32_t* upper, uint32_t* out, int width, int count, const uint8_t* filters,
                           int blockStride, const uint32_t* residuals, uint32_t initial, int oddSkip,
                           int forward);
void decodeTlg6RowSse2(const uint32_t* upper, uint32_t* out, int width, int count, const uint8_t* filters,
                       int blockStride, const uint32_t* residuals, uint32_t initial, int oddSkip, int forward);
// Row by row through the decodeTlg6Row and decodeTlg6Blocks slots, and the SSE2 form that
// runs four rows at once on a diagonal (each row one pixel behind the row above it).
void decodeTlg6GroupByRow(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                          const uint32_t* residuals, uint32_t initial, uint32_t* scratch);
void decodeTlg6GroupSse2(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                         const uint32_t* residuals, uint32_t initial, uint32_t* scratch);
// Eight rows at once (AVX2).
void decodeTlg6GroupAvx2(const uint32_t* upper, uint32_t* const* out, int rows, int width, const uint8_t* filters,
                         const uint32_t* residuals, uint32_t initial, uint32_t* scratch);
