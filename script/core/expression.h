// The own script's expression evaluator: a recursive-descent parser over a one-token
// lexer. Every token sequence yields a value; evaluation stops quietly at the first token
// no level accepts, and only an empty text is invalid.
#pragma once
#include <cstddef>
#include <string>

#include "script/host/script_host.h"

// Lexer state. One instance: an evaluation is not re-entrant.
extern std::string g_exprSource;     // the whole text last loaded (shown by error reports)
extern const char* g_exprText;       // the rest still to scan (inside g_exprSource)
extern const char* g_exprTextEnd;    // end of the loaded text
extern int g_exprLength;             // length of the text loaded
extern std::string g_exprToken;      // current token's text (quotes removed)
extern int g_exprTokenIsNumber;      // non-zero when the current token is a number
extern double g_exprTokenNumber;     // the number token's value
extern int g_exprTokenIsText;        // 1 when the current token is a word or a quoted text

// Records `text` in g_exprSource and makes it the text to scan; no token is read yet.
// Any length is accepted.
void loadExpressionText(const char* text, size_t length);
// Reads the next token into g_exprToken and sets the flags; returns the token text
// (empty at the end of the text).
const char* nextToken();
// True when the current token is the end of the text (empty, and neither a quoted ''
// text nor the number of a bare "0x").
inline bool exprAtEnd() { return g_exprToken.empty() && !g_exprTokenIsText && !g_exprTokenIsNumber; }

// Evaluates the text after the current token of the loaded text, as evaluateExpression
// would, keeping g_exprSource (an assignment evaluates its right side this way, so that
// error reports show the whole statement).
void evaluateRestOfText(ScriptArgCell& out);
// Evaluates one expression text.
ScriptArgCell evaluateExpression(const char* text, size_t length);
// The same into an existing cell (reuses its text's storage).
void evaluateExpressionInto(ScriptArgCell& out, const char* text, size_t length);
