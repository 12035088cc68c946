// The engine's side of the regular-expression plug-in: loading it and the wrappers that
// turn its result records into engine strings.
#include "runtime/regexp.h"

#include <cstdlib>

#include "plugins/bregexp/bregexp.h"
#include "runtime/log.h"
#include "runtime/regexp_messages.h"

// The holder every caller shares. Its module stays null until loadRegexpDll opens a library, and
// isRegexpLoaded and the at-exit release both test it.
DllHolder g_regexpDll = {nullptr};

const char kPrintLineFeedExpression[] = "s/\\x5Cn/\n/kg";

// The five entry points are shared by every holder: each load that opens a module replaces all of
// them. A symbol the module lacks stays null, and each wrapper checks its entry for null before
// calling it.
static BMatchFn g_bMatch;
static BSubstFn g_bSubst;
static BTransFn g_bTrans;
static BSplitFn g_bSplit;
static BRegfreeFn g_bRegfree;

// The entries are cleared before the module is released. A wrapper called later then finds null
// entries and returns as for an empty text, and RegexpCall skips the free.
static void releaseRegexpDllAtExit() {
  g_bMatch = nullptr;
  g_bSubst = nullptr;
  g_bTrans = nullptr;
  g_bSplit = nullptr;
  g_bRegfree = nullptr;
  releaseDll(g_regexpDll);
}

// An already loaded holder returns 1 at once without opening path. A module is kept even when some
// symbols are missing.
int loadRegexpDll(DllHolder& holder, const char* path) {
  if (holder.module)
    return 1;
  void* module = openPluginLibrary(path);
  if (!module)
    return 0;
  holder.module = module;
  g_bMatch = reinterpret_cast<BMatchFn>(findLibrarySymbol(module, "BMatch"));
  g_bSubst = reinterpret_cast<BSubstFn>(findLibrarySymbol(module, "BSubst"));
  g_bTrans = reinterpret_cast<BTransFn>(findLibrarySymbol(module, "BTrans"));
  g_bSplit = reinterpret_cast<BSplitFn>(findLibrarySymbol(module, "BSplit"));
  g_bRegfree = reinterpret_cast<BRegfreeFn>(findLibrarySymbol(module, "BRegfree"));
  // The exit handler is registered once, and only for g_regexpDll; any other holder is not
  // released here.
  static bool atExitSet = false;
  if (!atExitSet && &holder == &g_regexpDll) {
    atExitSet = true;
    std::atexit(releaseRegexpDllAtExit);
  }
  return 1;
}

int loadRegexpLibrary(bool reportFailure) {
  // The first path that opens wins and the rest are not tried. Once loaded, later calls return 1
  // at once and report nothing.
  if (loadRegexpDll(g_regexpDll, "plugin64/bregexp.dll") || loadRegexpDll(g_regexpDll, "plugin/bregexp.dll") ||
      loadRegexpDll(g_regexpDll, "bregexp.dll"))
    return 1;
  if (reportFailure)
    reportError(kRegexpLoadFailed);
  return 0;
}

// Only g_regexpDll counts here; a module loaded into another holder does not make this true.
bool isRegexpLoaded() { return g_regexpDll.module != nullptr; }

// The library's record for one call, freed when the call's wrapper returns.
struct RegexpCall {
  // Filled by the library through its address. It stays null when the call fails, which every
  // wrapper takes as no result.
  RegexpResult* record = nullptr;
  char message[kRegexpMessageSize] = {};
  // Runs on every return path of a wrapper, so the early returns after a call still free the
  // record.
  ~RegexpCall() {
    if (record && g_bRegfree)
      g_bRegfree(record);
  }
};

int countRegexp(DllHolder& holder, const std::string& text, const std::string& expression) {
  if (text.empty() || expression.empty() || !holder.module || !g_bSubst)
    return 0;
  RegexpCall call;
  // The substitution's output is discarded; only its count is kept, and only when a record came
  // back.
  int n = g_bSubst(expression.c_str(), text.data(), text.data() + text.size(), &call.record, call.message);
  return call.record ? n : 0;
}

int matchRegexp(DllHolder& holder, const std::string& text, const std::string& expression, int* position,
                std::string* match) {
  if (text.empty() || expression.empty() || !holder.module || !g_bMatch)
    return 0;
  RegexpCall call;
  int r = g_bMatch(expression.c_str(), text.data(), text.data() + text.size(), &call.record, call.message);
  if (r == 0 || !call.record || !call.record->matchStarts || !call.record->matchEnds)
    return 0;
  const char* start = call.record->matchStarts[0];
  const char* end = call.record->matchEnds[0];
  // The match must lie inside text, or 0 is returned with position and match untouched. For "abcd"
  // with the match from data+1 to data+3, position is 1, match is "bc" and 2 is returned. An empty
  // match also returns 0, though it sets position and match.
  if (!start || !end || start < text.data() || end < start || end > text.data() + text.size())
    return 0;
  int length = static_cast<int>(end - start);
  if (position)
    *position = static_cast<int>(start - text.data());
  if (match)
    match->assign(start, end);
  return length;
}

// Runs a substitution or transliteration and replaces text by the output.
static int rewriteText(BSubstFn fn, std::string& text, const std::string& expression) {
  if (text.empty() || expression.empty() || !fn)
    return 0;
  RegexpCall call;
  int n = fn(expression.c_str(), text.data(), text.data() + text.size(), &call.record, call.message);
  if (n == 0 || !call.record)
    return 0;
  const char* start = call.record->outputStart;
  const char* end = call.record->outputEnd;
  // When the count is nonzero but the output range is missing, text becomes empty and the count is
  // still returned.
  if (!start || !end || end < start)
    text.clear();
  else
    text.assign(start, end);
  return n;
}

int replaceRegexp(DllHolder& holder, std::string& text, const std::string& expression) {
  return holder.module ? rewriteText(g_bSubst, text, expression) : 0;
}

std::string replaceRegexpCopy(DllHolder& holder, const std::string& text, const std::string& expression) {
  // Works on a copy, so a failed substitution returns text as it was.
  std::string copy = text;
  replaceRegexp(holder, copy, expression);
  return copy;
}

int transRegexp(DllHolder& holder, std::string& text, const std::string& expression) {
  return holder.module ? rewriteText(g_bTrans, text, expression) : 0;
}

std::vector<std::string>& splitRegexp(DllHolder& holder, std::vector<std::string>& pieces, const std::string& text,
                                      const std::string& expression, unsigned minimumCount) {
  // Cleared first, so earlier contents never reach the result.
  pieces.clear();
  if (text.empty() || expression.empty() || !holder.module || !g_bSplit) {
    // Nothing to split: text becomes the first piece, padded to minimumCount. With the library
    // absent, "a,b" and a count of 3 give {"a,b", "", ""}; a count of 0 gives an empty vector.
    pieces.resize(minimumCount);
    if (!pieces.empty())
      pieces[0] = text;
    return pieces;
  }
  RegexpCall call;
  int n = g_bSplit(expression.c_str(), text.data(), text.data() + text.size(), 0, &call.record, call.message);
  // A failed call leaves pieces empty.
  if (n <= 0 || !call.record || !call.record->splitPieces)
    return pieces;
  for (int i = 0; i < n; ++i) {
    // Pieces come as a flat array of start and end pairs, piece i at 2i and 2i+1. A null or
    // reversed pair becomes an empty string, so exactly n pieces come back.
    const char* start = call.record->splitPieces[2 * i];
    const char* end = call.record->splitPieces[2 * i + 1];
    if (start && end && start <= end)
      pieces.emplace_back(start, end);
    else
      pieces.emplace_back();
  }
  // Padding only grows the vector; more than minimumCount pieces are all kept.
  if (pieces.size() < minimumCount)
    pieces.resize(minimumCount);
  return pieces;
}

int replaceEscapedLineFeeds(std::string& text) {
  // Only the shared holder counts; before it loads, text stays unchanged and 0 is returned.
  if (!isRegexpLoaded())
    return 0;
  return replaceRegexp(g_regexpDll, text, kPrintLineFeedExpression);
}
