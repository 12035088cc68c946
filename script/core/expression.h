// The own script's expression evaluator: a recursive-descent parser over a one-token
// lexer. Every token sequence yields a value; evaluation stops quietly at the first token
// no level accepts, and only an empty text is invalid.
#pragma once
#include <cstddef>
#include <string>

#include "script/core/script_host.h"

// An ASCII decimal digit (the script's numbers know no other).
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Lexer state. One instance: an evaluation that starts another one inside it (an
// assignment's element offset) keeps its own with an ExprLexerGuard.
struct ExprLexer {
  std::string source;        // the whole text last loaded (shown by error reports)
  const char* text = "";     // the rest still to scan (inside source)
  const char* textEnd = "";  // end of the loaded text
  int length = 0;            // length of the text loaded
  std::string token;         // current token's text (quotes removed)
  int tokenIsNumber = 0;     // non-zero when the current token is a number
  double tokenNumber = 0;    // the number token's value
  int tokenIsText = 0;       // 1 when the current token is a word or a quoted text
  bool unclosedQuote = false;  // a quoted text ran to the end of the text
  bool unfinished = false;     // the text ended where an operand was wanted
};
extern ExprLexer g_exprLexer;

// Saves the lexer state and puts it back (its scan position included) when it leaves
// scope.
class ExprLexerGuard {
 public:
  ExprLexerGuard();
  ~ExprLexerGuard();
  ExprLexerGuard(const ExprLexerGuard&) = delete;
  ExprLexerGuard& operator=(const ExprLexerGuard&) = delete;

 private:
  ExprLexer saved_;
  size_t textAt_, endAt_;
};

// Records `text` in g_exprLexer.source and makes it the text to scan; no token is read yet.
// Any length is accepted.
void loadExpressionText(const char* text, size_t length);
// Reads the next token into g_exprLexer.token and sets the flags; returns the token text
// (empty at the end of the text).
const char* nextToken();
// True when the current token is the end of the text (empty, and neither a quoted ''
// text nor the number of a bare "0x").
inline bool exprAtEnd() { return g_exprLexer.token.empty() && !g_exprLexer.tokenIsText && !g_exprLexer.tokenIsNumber; }

// Evaluates the text after the current token of the loaded text, as evaluateExpression
// would, keeping g_exprLexer.source (an assignment evaluates its right side this way, so that
// error reports show the whole statement).
void evaluateRestOfText(ScriptArgCell& out);
// Evaluates one expression text.
ScriptArgCell evaluateExpression(const char* text, size_t length);
// The same into an existing cell (reuses its text's storage).
void evaluateExpressionInto(ScriptArgCell& out, const char* text, size_t length);
// Set once a read of an undeclared variable has been noted in the current statement.
extern bool g_badReferenceNoted;
// Starts a statement: its first read of an undeclared variable is noted again.
inline void resetReferenceNotes() { g_badReferenceNoted = false; }
