// Writing data and script archives in the format archive.cpp reads.
#include "script/archive/archive_writer.h"

#include <zlib.h>

#include <cstring>

#include "runtime/crc.h"
#include "runtime/game_info.h"
#include "script/archive/archive.h"

namespace {

// One item as it will be written: key is the crc64_hash of its name, stored the bytes after
// compression and masking, and unpacked the original size.
struct Packed {
  uint64_t key;
  uint8_t flags;
  std::string stored;
  uint64_t unpacked;
  uint8_t offsetByte;  // name bytes masking the offset and size of uncompressed entries
  uint8_t sizeByte;
};

// Little-endian, low byte first: 0x12345678 is written as 78 56 34 12, the order le32 reads back.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

void put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
}

// compressBound is the largest size the stream can take, so the buffer is sized before compressing
// and cut to the real length after.
std::string deflateLevel9(const std::string& data) {
  uLongf length = compressBound(data.size());
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()), data.size(),
            9);
  out.resize(length);
  return out;
}

// The largest value an index field holds.
constexpr uint64_t kFieldMax = 0xFFFFFFFFu;

// Bytes before the first item's data: the count word (after four signature bytes in the signed
// form), then one index entry per item.
size_t headerSize(size_t count, bool signature) { return (signature ? 8 : 4) + count * kArchiveEntrySize; }

// The archive, or "" with the first entry that does not fit in *tooLarge.
std::string assemble(const std::vector<Packed>& packed, bool signature, size_t* tooLarge) {
  std::vector<ArchiveEntrySizes> sizes;
  for (const Packed& p : packed) sizes.push_back({p.stored.size(), p.unpacked});
  // Every offset and size is checked before any byte is written, so the result is either a whole
  // archive or empty.
  const size_t past = firstEntryPastFields(sizes, signature);
  if (past < packed.size()) {
    if (tooLarge) *tooLarge = past;
    return {};
  }
  std::string out;
  uint32_t count = static_cast<uint32_t>(packed.size());
  if (signature) {
    out.append(kArchiveSignature, 4);
    put32(out, count ^ kArchiveSignedMask);
  } else {
    put32(out, count ^ kArchivePlainMask);
  }
  // The first item's data starts right after the index, and each later item starts where the
  // previous one's stored bytes end.
  uint32_t offset = static_cast<uint32_t>(headerSize(packed.size(), signature));
  for (const Packed& p : packed) {
    uint32_t mask = static_cast<uint32_t>(p.key);
    uint32_t storedSize = static_cast<uint32_t>(p.stored.size());
    uint32_t diskOffset = offset, diskSize = storedSize;
    // Only uncompressed entries carry the name-byte mask, and openFile removes it only from those.
    if (!(p.flags & kArchiveFlagCompressed)) {
      diskOffset ^= p.offsetByte;
      diskSize ^= p.sizeByte;
    }
    put64(out, p.key);
    // The flags byte is masked with the key's low byte, and the offset and sizes with its low 32
    // bits, as readArchiveIndexFile undoes them.
    out += static_cast<char>(p.flags ^ static_cast<uint8_t>(p.key));
    put32(out, diskOffset ^ mask ^ (signature ? kArchiveSignedMask : 0));
    put32(out, diskSize ^ mask);
    put32(out, static_cast<uint32_t>(p.unpacked) ^ mask);
    offset += storedSize;
  }
  for (const Packed& p : packed) out += p.stored;
  return out;
}

// Whether an item's data, unpacked and as stored, fits the index's size fields: the masks
// take 32-bit sizes, so this is checked before they are applied.
bool sizesFit(const std::string& data, const std::string& stored, size_t index, size_t* tooLarge) {
  if (data.size() <= kFieldMax && stored.size() <= kFieldMax) return true;
  if (tooLarge) *tooLarge = index;
  return false;
}

}  // namespace

size_t firstEntryPastFields(const std::vector<ArchiveEntrySizes>& entries, bool signature) {
  uint64_t offset = headerSize(entries.size(), signature);
  for (size_t i = 0; i < entries.size(); ++i) {
    // The offset is tested before this entry's stored size is added, so each entry's start is
    // checked but not where the last entry's data ends.
    if (offset > kFieldMax || entries[i].stored > kFieldMax || entries[i].unpacked > kFieldMax) return i;
    offset += entries[i].stored;
  }
  return entries.size();
}

// Mixing in the title's key gives the same script path a different mask under another kGameTitle.
uint32_t scriptDataMask(uint64_t scriptKey) {
  return static_cast<uint32_t>(scriptKey) ^ static_cast<uint32_t>(crc64_hash(kGameTitle));
}

std::string buildDataArchive(const std::vector<ArchiveItem>& items, bool signature, size_t* tooLarge) {
  std::vector<Packed> packed;
  for (const ArchiveItem& item : items) {
    Packed p;
    p.key = crc64_hash(item.name.c_str());
    p.flags = item.flags;
    p.unpacked = item.data.size();
    size_t len = item.name.size();
    // For "image/bg.png" (12 bytes), offsetByte is name[6], 'b', and sizeByte is name[3], 'g': the
    // same bytes openFile XORs back.
    p.offsetByte = static_cast<uint8_t>(item.name.c_str()[len / 2]);
    p.sizeByte = static_cast<uint8_t>(item.name.c_str()[len / 4]);
    if (item.flags & kArchiveFlagCompressed) {
      p.stored = deflateLevel9(item.data);
      // Checked before the 32-bit casts below, which would cut a larger size.
      if (!sizesFit(item.data, p.stored, packed.size(), tooLarge)) return {};
      xorArchiveWords(p.stored.data(), static_cast<uint32_t>(p.stored.size()), static_cast<uint32_t>(p.key));
    } else {
      // The stored bytes equal the data here, so only the data size is checked.
      if (!sizesFit(item.data, {}, packed.size(), tooLarge)) return {};
      p.stored = item.data;
      // Nonzero flags without the compressed bit mean the name scramble, which unscrambleFileData
      // applies again on load.
      if (item.flags)
        scrambleWithName(item.name.c_str(), static_cast<uint32_t>(p.stored.size()), p.stored.data(),
                         static_cast<uint32_t>(p.stored.size()));
    }
    packed.push_back(std::move(p));
  }
  return assemble(packed, signature, tooLarge);
}

std::string buildScriptArchive(const std::vector<ArchiveItem>& scripts, bool signature, size_t* tooLarge) {
  std::vector<Packed> packed;
  for (const ArchiveItem& script : scripts) {
    Packed p;
    p.key = crc64_hash(script.name.c_str());
    p.flags = kArchiveFlagCompressed;  // not read for scripts; marks the data as a zlib stream
    p.unpacked = script.data.size();
    // With zero bytes here, the offset and size are masked by the key alone.
    p.offsetByte = p.sizeByte = 0;
    p.stored = deflateLevel9(script.data);
    if (!sizesFit(script.data, p.stored, packed.size(), tooLarge)) return {};
    // Scripts use scriptDataMask, not the key's low half that data entries use.
    xorArchiveWords(p.stored.data(), static_cast<uint32_t>(p.stored.size()), scriptDataMask(p.key));
    packed.push_back(std::move(p));
  }
  return assemble(packed, signature, tooLarge);
}
