// Regular expressions through the plug-in library "bregexp.dll" (plugin/bregexp.so here).
// Expressions are the library's Perl-style texts with delimiters and flags ("s/a/b/kg").
// The wrappers copy what they need into engine strings and free the library's record
// before they return; when the library is not loaded they behave as for an empty text.
#pragma once
#include <string>
#include <vector>
#include "platform/dynamic_library.h"

extern DllHolder g_regexpDll;

// 1 when the library is loaded (already or now), 0 when it cannot be loaded from path.
int loadRegexpDll(DllHolder& holder, const char* path);
// Tries "plugin64/bregexp.dll", "plugin/bregexp.dll" and "bregexp.dll"; reports
// the failure (when asked to) when none loads. Returns 1 when the library is loaded.
int loadRegexpLibrary(bool reportFailure = true);
// True once the library has been loaded (print turns backslash-n into a line feed then).
bool isRegexpLoaded();

// Number of substitutions the expression (a substitution) would make.
int countRegexp(DllHolder& holder, const std::string& text, const std::string& expression);
// Length of the first match (0 for none); position gets its byte offset, match its bytes.
int matchRegexp(DllHolder& holder, const std::string& text, const std::string& expression, int* position,
                std::string* match);
// Substitutes in place; returns the number of substitutions (0: text unchanged).
int replaceRegexp(DllHolder& holder, std::string& text, const std::string& expression);
// The substituted text, or the text unchanged.
std::string replaceRegexpCopy(DllHolder& holder, const std::string& text, const std::string& expression);
// Transliterates in place; returns the library's result (0: text unchanged).
int transRegexp(DllHolder& holder, std::string& text, const std::string& expression);
// Splits text; the vector is padded with empty strings up to minimumCount.
std::vector<std::string>& splitRegexp(DllHolder& holder, std::vector<std::string>& pieces, const std::string& text,
                                      const std::string& expression, unsigned minimumCount);

// The substitution print applies: every backslash followed by "n" becomes a line feed.
extern const char kPrintLineFeedExpression[];  // "s/\\x5Cn/\n/kg"
// print's conversion: applied only once the library is loaded; returns the count.
int replaceEscapedLineFeeds(std::string& text);
