// Backlog sprite snapshots in a save state.
#include "persist/save_log_images.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "persist/save_format.h"
#include "persist/save_values.h"
#include "text/backlog.h"

namespace {

// A record holds 31 fields; the last four (mask and x / y rotation) came later and may be
// missing.
constexpr size_t kRecordFields = 31;
// Fields 0 to 26 are the two names, twenty numbers and the five effects, which readRecord always
// reads. restoreLogImages stops at a record with fewer fields.
constexpr size_t kRequiredFields = 27;

// 16-bit signed fields go out sign-extended.
uint32_t widened(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

// The numbers of a record: 29 of at most 11 bytes, a bar after each.
constexpr size_t kNumberBytes = 29 * 12;

// Each name is escaped as a record field and followed by a bar. The 29 numbers go into a stack
// buffer first: each takes at most 11 bytes (dec) or 8 (hex) plus its bar, so kNumberBytes always
// fits.
void appendRecord(std::string& out, const LogImage& r) {
  appendSaveText(out, r.imageName, sizeof r.imageName, SaveTextPlace::kRecordField), out += '|';
  appendSaveText(out, r.maskName, sizeof r.maskName, SaveTextPlace::kRecordField), out += '|';
  char buffer[kNumberBytes];
  char* p = buffer;
  auto hex = [&](uint32_t v) { p = putHex(p, v), *p++ = '|'; };
  auto dec = [&](int32_t v) { p = putDec(p, v), *p++ = '|'; };
  hex(r.kindBlend);
  dec(r.x), dec(r.y);
  hex(r.idPacked);
  hex(r.alpha);
  hex(r.cellInfo);
  hex(r.maskPacked);
  hex(r.colorPacked);
  hex(r.sizeAnchorX), hex(r.sizeAnchorY);
  // The 16-bit fields go out widened, so a scale of -1 is written "FFFFFFFF". readRecord parses it
  // as hex and the int16_t cast gives back -1.
  hex(widened(r.scaleX)), hex(widened(r.scaleY));
  dec(r.rotZ);
  hex(widened(r.reserved1)), hex(widened(r.reserved2));
  for (int16_t v : {r.clipX, r.clipY, r.clipW, r.clipH}) hex(widened(v));
  hex(r.effectFlags);
  // Negative effects go out as their two's-complement word in hex, and readRecord casts them back
  // to int32_t.
  for (int32_t v : r.effects) hex(static_cast<uint32_t>(v));
  dec(r.maskX), dec(r.maskY);
  dec(r.rotX), dec(r.rotY);
  // Dropping the final bar makes the last field rotY itself, so fieldsOf counts exactly 31 fields
  // and no empty extra one.
  out.append(buffer, p - 1);  // no bar after the last field
}

// Cuts a record at "|" into at most 31 fields (the last one keeps any further bars);
// gives the count.
size_t fieldsOf(std::string_view record, std::string_view (&fields)[kRecordFields]) {
  // It finds at most 30 bars and puts the rest in the final field, so the count is always 1 to 31.
  // An empty record gives 1, and "a|b" gives 2.
  size_t count = 0;
  size_t start = 0;
  for (size_t bar; count < kRecordFields - 1 && (bar = record.find('|', start)) != std::string_view::npos;
       start = bar + 1)
    fields[count++] = record.substr(start, bar - start);
  fields[count++] = record.substr(start);
  return count;
}

// The caller has checked count >= 27. Mask and rotation offsets are read only in pairs whose
// fields are both present; otherwise those members keep what they held.
void readRecord(LogImage& r, const std::string_view (&f)[kRecordFields], size_t count, bool escaped) {
  auto hex = [&](size_t i) { return valueHex(f[i]); };
  auto dec = [&](size_t i) { return valueDec(f[i]); };
  // Names are decoded only in an escaped state; in a plain one the field is copied as it stands.
  copyValue(r.imageName, sizeof r.imageName, escaped ? decodeSaveText(f[0]) : f[0]);
  copyValue(r.maskName, sizeof r.maskName, escaped ? decodeSaveText(f[1]) : f[1]);
  r.kindBlend = static_cast<uint8_t>(hex(2));
  r.x = static_cast<int16_t>(dec(3));
  r.y = static_cast<int16_t>(dec(4));
  r.idPacked = hex(5);
  r.alpha = static_cast<uint8_t>(hex(6));
  r.cellInfo = static_cast<uint16_t>(hex(7));
  r.maskPacked = hex(8);
  r.colorPacked = hex(9);
  r.sizeAnchorX = static_cast<uint16_t>(hex(10));
  r.sizeAnchorY = static_cast<uint16_t>(hex(11));
  r.scaleX = static_cast<int16_t>(hex(12));
  r.scaleY = static_cast<int16_t>(hex(13));
  r.rotZ = static_cast<int16_t>(dec(14));
  r.reserved1 = static_cast<int16_t>(hex(15));
  r.reserved2 = static_cast<int16_t>(hex(16));
  r.clipX = static_cast<int16_t>(hex(17));
  r.clipY = static_cast<int16_t>(hex(18));
  r.clipW = static_cast<int16_t>(hex(19));
  r.clipH = static_cast<int16_t>(hex(20));
  r.effectFlags = static_cast<uint8_t>(hex(21));
  for (int i = 0; i < 5; ++i) r.effects[i] = static_cast<int32_t>(hex(22 + i));
  if (count > 28) r.maskX = static_cast<int16_t>(dec(27)), r.maskY = static_cast<int16_t>(dec(28));
  if (count > 30) r.rotX = static_cast<int16_t>(dec(29)), r.rotY = static_cast<int16_t>(dec(30));
}

}  // namespace

// A name with a zero first byte ends the list. Each record gets a trailing ",", so an entry
// without snapshots appends nothing.
void appendLogImages(std::string& out, int entry) {
  for (const LogImage& r : g_logImages[entry]) {
    if (!r.imageName[0]) break;
    appendRecord(out, r);
    out += ',';
  }
}

// At most kLogImagesPerEntry values are read. Snapshots after a stopping value are not cleared
// here.
void restoreLogImages(std::span<const std::string_view> values, int entry, bool escaped) {
  // This array is reused for every record; readRecord reads only the first count entries, which
  // fieldsOf has just set.
  std::string_view fields[kRecordFields];
  for (size_t i = 0; i < values.size() && i < static_cast<size_t>(kLogImagesPerEntry); ++i) {
    if (values[i].empty()) break;
    const size_t count = fieldsOf(values[i], fields);
    if (count < kRequiredFields) break;
    readRecord(g_logImages[entry][i], fields, count, escaped);
  }
}
