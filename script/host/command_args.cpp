// Argument helpers shared by the command bodies.
#include "script/host/command_args.h"

#include "runtime/convert.h"
#include "runtime/keyvalue.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/core/variables.h"
#include "script/host/script_host.h"
#include "script/host/script_host_messages.h"

std::string argBytes(void* vm, int i) {
  size_t length = 0;
  const char* bytes = g_scriptHost.getArgBytes(vm, i, &length);
  return bytes ? std::string(bytes, length) : std::string();
}

std::string argString(void* vm, int i) {
  const char* text = g_scriptHost.getArgString(vm, i);
  return text ? std::string(text) : std::string();
}

std::string argText(void* vm, int i) {
  const int type = g_scriptHost.getArgType(vm, i);
  if (type != g_scriptHost.stringTypeId && (type == g_scriptHost.intTypeId || type == g_scriptHost.floatTypeId))
    return dtos10(g_scriptHost.getArgDouble(vm, i));
  return argBytes(vm, i);
}

int32_t* intResultStatement(const char* text, int length, std::vector<std::string>& pieces) {
  pieces = splitQuoted(text, length > 0 ? static_cast<size_t>(length) : 0, ',');
  if (pieces.size() < 2) {
    errorc(kErrorArgumentCount, 1);
    return nullptr;
  }
  int32_t* result = parseIntVariable(pieces[0].data(), pieces[0].size());
  if (!result) errorc(kBadIntVariable, 1);
  return result;
}
