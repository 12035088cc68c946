// Identity of the game and the constants of its archive formats: the one place the
// engine and the packing tool (tools/pack) take them from, so the two cannot drift.
#pragma once
#include <cstdint>

// The title getGameName returns; its CRC-64 also keys the masking of script data.
inline constexpr char kGameTitle[] = "Amberlight Corvina Chapter";

// Archive index: optional 4-byte signature, then the masked entry count, then
// 21-byte entries (see docs/archive-formats.md).
inline constexpr char kArchiveSignature[4] = {'A', 'C', 'V', '1'};
inline constexpr uint32_t kArchivePlainMask = 0x5A3C96E1u;   // count mask without the signature
inline constexpr uint32_t kArchiveSignedMask = 0xC3A5E817u;  // count and offset mask with it
inline constexpr int kArchiveEntrySize = 21;
inline constexpr uint8_t kArchiveFlagCompressed = 2;  // zlib stream, words masked by the key
inline constexpr uint8_t kArchiveFlagScrambled = 1;   // bytes masked by the file name

// Data archives: "%sarc%d.dat" with the game folder and 0..8; a later number wins.
inline constexpr char kDataArchiveFormat[] = "%sarc%d.dat";
inline constexpr int kArchiveFileCount = 9;

// Script archives: number 0 has a name of its own, 1..8 follow the pattern with the
// game folder, the language suffix ("" local, "E" English) and the number.
inline constexpr char kScriptArchiveLocal[] = "scripC.dat";
inline constexpr char kScriptArchiveEnglish[] = "scriptE.dat";
inline constexpr char kScriptArchiveFormat[] = "%sscript%s%d.dat";

// Data files read with loadDataZlib hold at most this many bytes as stored.
inline constexpr uint32_t kDataFileMaxSize = 0x100000;
// ... and inflate to at most this many (compressed ones); saveDataZlib refuses more.
inline constexpr uint32_t kDataFileMaxInflated = 64u << 20;
