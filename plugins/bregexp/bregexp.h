// The regular-expression plug-in's interface, shared by the plug-in and the engine.
// Expressions are Perl-style texts with delimiters and flags: "m/re/flags" or "/re/flags"
// (match and split), "s/re/replacement/flags", "tr/from/to/flags" or "y/from/to/flags".
// Flags: g all matches, i ignore case, m multi-line anchors, s dot matches a line feed,
// x extended syntax, k double-byte (Shift-JIS) text; tr also takes c, d and s.
// Without k every byte is a character; with k a lead byte and its second byte are one
// character, so a second byte is never matched on its own. Offsets are byte offsets.
#pragma once
#include <cstddef>

extern "C" {

// The result record the library allocates and BRegfree releases (64-bit Linux layout:
// the 32-bit Windows record with pointers widened to 8 bytes).
struct RegexpResult {
  const char* outputStart;   // substitution / transliteration result text
  const char* outputEnd;     // just past its last byte
  int splitCount;            // number of split pieces
  const char** splitPieces;  // 2 x splitCount pointers: start and end of each piece
  int reserved;
  char* parseStart;          // the library's own copy of the expression
  char* parseEnd;
  char* transTable;          // the library's private working data
  char** matchStarts;        // entry 0: start of the whole match, 1..groupCount the groups
  char** matchEnds;          // entry 0: end of the whole match
  int groupCount;
};

// Size of the message buffer the caller passes; the library writes a zero-terminated
// error text of at most this many bytes (terminator included) into it.
enum { kRegexpMessageSize = 80 };

// Each call takes a fresh record reference (*result == nullptr) or one from an earlier
// call, and sets it whenever it returns non-zero. Returns: BMatch 1 on a match; BSubst the
// number of substitutions; BTrans the number of characters transliterated; BSplit the
// number of pieces. 0 means none, or an error described in message.
typedef int (*BMatchFn)(const char* expression, const char* target, const char* targetEnd,
                        RegexpResult** result, char* message);
typedef int (*BSubstFn)(const char* expression, const char* target, const char* targetEnd,
                        RegexpResult** result, char* message);
typedef int (*BTransFn)(const char* expression, const char* target, const char* targetEnd,
                        RegexpResult** result, char* message);
typedef int (*BSplitFn)(const char* expression, const char* target, const char* targetEnd, int limit,
                        RegexpResult** result, char* message);
typedef void (*BRegfreeFn)(RegexpResult* result);

}  // extern "C"

// Layout checks: the engine reads these fields at fixed offsets.
static_assert(offsetof(RegexpResult, outputStart) == 0);
static_assert(offsetof(RegexpResult, outputEnd) == 8);
static_assert(offsetof(RegexpResult, splitCount) == 16);
static_assert(offsetof(RegexpResult, splitPieces) == 24);
static_assert(offsetof(RegexpResult, parseStart) == 40);
static_assert(offsetof(RegexpResult, matchStarts) == 64);
static_assert(offsetof(RegexpResult, matchEnds) == 72);
static_assert(offsetof(RegexpResult, groupCount) == 80);
