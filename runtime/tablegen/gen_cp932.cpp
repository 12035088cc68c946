// Build-time generator of the CP932 tables, taken from the C library's "CP932" converter.
// Writes one C++ unit defining the two-byte-code-to-UTF-16 table and its inverse.
//
// The engine's own rules win over the converter's:
//  - Only codes whose lead byte is 0x81..0xFE are two-byte codes; the rest of the
//    forward table is 0.
//  - The inverse has no entry for the private-use area, keeps only the one-byte codes the
//    engine reads back (0x01..0x7F and the half-width katakana 0xA1..0xDF), and maps
//    U+00A5 (yen) to 0x5C and U+203E (overline) to 0x7E.
//
// usage: gen_cp932 OUTPUT.cpp
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Converts `in` with `cd`; true when the whole input became exactly `outSize` bytes.
bool convert(iconv_t cd, const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  char* dst = reinterpret_cast<char*>(out);
  size_t srcLeft = inSize;
  size_t dstLeft = 8;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) return false;
  return srcLeft == 0 && 8 - dstLeft == outSize;
}

void writeTable(FILE* f, const char* name, const std::vector<uint16_t>& t) {
  std::fprintf(f, "extern const uint16_t %s[65536];\nconst uint16_t %s[65536] = {\n", name, name);
  for (size_t i = 0; i < t.size(); i += 16) {
    for (size_t j = i; j < i + 16; ++j) std::fprintf(f, "0x%04X,", t[j]);
    std::fputc('\n', f);
  }
  std::fprintf(f, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  iconv_t toUnicode = iconv_open("UTF-16LE", "CP932");
  iconv_t fromUnicode = iconv_open("CP932", "UTF-16LE");
  if (toUnicode == iconv_t(-1) || fromUnicode == iconv_t(-1)) {
    std::perror("iconv_open CP932");
    return 1;
  }

  std::vector<uint16_t> forward(65536, 0);
  int assigned = 0;
  for (unsigned code = 0x8140; code <= 0xFFFF; ++code) {
    unsigned lead = code >> 8;
    if (lead < 0x81 || lead > 0xFE) continue;
    unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(code & 0xFF)};
    unsigned char out[8];
    if (!convert(toUnicode, in, 2, out, 2)) continue;
    uint16_t unit = uint16_t(out[0] | out[1] << 8);
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    forward[code] = unit;
    ++assigned;
  }

  std::vector<uint16_t> inverse(65536, 0);
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // lone surrogates have no code
    if (unit >= 0xE000 && unit <= 0xF8FF) continue;  // private-use area
    unsigned char in[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
    unsigned char out[8];
    if (convert(fromUnicode, in, 2, out, 1)) {
      unsigned b = out[0];
      if ((b >= 0x01 && b <= 0x7F) || (b >= 0xA1 && b <= 0xDF)) inverse[unit] = uint16_t(b);
    } else if (convert(fromUnicode, in, 2, out, 2)) {
      if (out[0] >= 0x81 && out[0] <= 0xFE) inverse[unit] = uint16_t(out[0] << 8 | out[1]);
    }
  }
  inverse[0x00A5] = 0x5C;
  inverse[0x203E] = 0x7E;
  iconv_close(toUnicode);
  iconv_close(fromUnicode);

  if (assigned < 7000) {
    std::fprintf(stderr, "gen_cp932: only %d two-byte codes converted; is the CP932 converter installed?\n", assigned);
    return 1;
  }

  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Generated at build time by runtime/tablegen/gen_cp932 from the C library's CP932\n"
                  "// converter. Do not edit.\n#include <cstdint>\n\n");
  writeTable(f, "g_cp932ToUnicode", forward);
  writeTable(f, "g_unicodeToDbcs", inverse);
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
