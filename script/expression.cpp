// Expression evaluator (being written).
#include "script/expression.h"

std::string g_exprSource;
const char* g_exprText = "";
const char* g_exprTextEnd = "";
int g_exprLength = 0;
std::string g_exprToken;
int g_exprTokenIsNumber = 0;
double g_exprTokenNumber = 0;
int g_exprTokenIsText = 0;

// The text is copied into g_exprSource, so g_exprText and g_exprTextEnd point into storage owned
// here and stay valid only until the next load; the token state is reset.
void loadExpressionText(const char* text, size_t length) {
  g_exprSource.assign(text, length);
  g_exprText = g_exprSource.data();
  g_exprTextEnd = g_exprText + length;
  g_exprLength = static_cast<int>(length);
  g_exprToken.clear();
  g_exprTokenIsNumber = g_exprTokenIsText = 0;
}

const char* nextToken() { return g_exprToken.c_str(); }

// Loads the text as the current expression, then resets out to an empty text, a zero number and
// type -1.
void evaluateExpressionInto(ScriptArgCell& out, const char* text, size_t length) {
  loadExpressionText(text, length);
  out.text.clear();
  out.number = 0;
  out.type = -1;
}

ScriptArgCell evaluateExpression(const char* text, size_t length) {
  ScriptArgCell cell;
  evaluateExpressionInto(cell, text, length);
  return cell;
}
