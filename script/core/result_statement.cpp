// Statements that ask about something and answer in an integer variable.
#include "script/core/result_statement.h"

#include "runtime/keyvalue.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host_messages.h"
#include "script/core/variables.h"

int32_t* intResultStatement(const char* text, int length, std::vector<std::string>& pieces) {
  // A negative length is passed on as zero bytes, which gives fewer than two pieces and so the
  // count report. `pieces` is overwritten even on a null return.
  pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  if (pieces.size() < 2) {
    errorc(kErrorArgumentCount, 1);
    return nullptr;
  }
  // The first piece is the result variable; the pieces after it are left for the caller to read.
  int32_t* result = parseIntVariable(pieces[0].data(), pieces[0].size());
  if (!result) errorc(kBadIntVariable, 1);
  return result;
}
