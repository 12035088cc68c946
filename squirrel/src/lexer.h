// Tokenizer of Squirrel source text.
#pragma once
#include <cstdint>
#include <string>

enum SQToken : int {
  TK_EOF = 0,
  // single characters use their own code (< 256)
  TK_IDENTIFIER = 256, TK_STRING_LITERAL, TK_INTEGER, TK_FLOAT,
  TK_BASE, TK_BREAK, TK_CASE, TK_CATCH, TK_CLASS, TK_CLONE, TK_CONTINUE, TK_CONST, TK_DEFAULT, TK_DELETE,
  TK_ELSE, TK_ENUM, TK_EXTENDS, TK_FOR, TK_FOREACH, TK_FUNCTION, TK_IF, TK_IN, TK_LOCAL, TK_NULL, TK_RESUME,
  TK_RETURN, TK_SWITCH, TK_THIS, TK_THROW, TK_TRY, TK_TYPEOF, TK_WHILE, TK_YIELD, TK_DO,
  TK_INSTANCEOF, TK_TRUE, TK_FALSE, TK_STATIC,
  TK_EQ, TK_NE, TK_LE, TK_GE, TK_AND, TK_OR, TK_NEWSLOT, TK_3WAYSCMP, TK_SHIFTL, TK_SHIFTR, TK_USHIFTR,
  TK_PLUSEQ, TK_MINUSEQ, TK_MULEQ, TK_DIVEQ, TK_MODEQ, TK_PLUSPLUS, TK_MINUSMINUS, TK_DOUBLE_COLON,
  TK_VARPARAMS, TK_ATTR_OPEN, TK_ATTR_CLOSE,
  TK_ERROR
};

struct SQLexer {
  const char *src;
  int64_t len;
  int64_t pos = 0;
  int line = 1, col = 0;  // columns count from 1 after a line break, from 0 on the first line (as 3.0 reports them)
  int tokline = 1, tokcol = 1;  // where the current token starts
  int prevline = 1;             // line of the previous token's end
  int token = TK_EOF;
  int prevtoken = TK_EOF;  // the token before this one
  std::string svalue;  // identifier or string literal bytes
  int32_t ivalue = 0;
  float fvalue = 0;
  std::string error;  // set on a lexical error
  bool newlinebefore = false;

  SQLexer(const char *s, int64_t n) : src(s), len(n) {}
  int Lex();
  static const char *TokenText(int tok);

 private:
  int Peek(int off = 0) const { return pos + off < len ? (unsigned char)src[pos + off] : -1; }
  void Next() {
    if (pos < len) {
      if (src[pos] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
      ++pos;
    }
  }
  // Inside a block comment or a verbatim string a line break counts a line but, as 3.0 counts,
  // does not start the columns again.
  void NextInText() {
    if (pos < len) {
      if (src[pos] == '\n') ++line;
      ++col;
      ++pos;
    }
  }
  int Fail(const char *msg) {
    error = msg;
    return token = TK_ERROR;
  }
  int ReadString(int delim, bool verbatim);
  int ReadNumber();
};
