// Dialog commands: a Yes/No question and an information box.
#include "script/dialog_commands.h"

#include <string>

#include "runtime/convert.h"
#include "runtime/log.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/script_cp932.h"
#include "script/script_host.h"

namespace {

bool enoughArgs(int count, int needed) {
  if (count >= needed) return true;
  errorc(kErrorArgumentCount, 1);
  return false;
}

// A message argument: a text as it is, a number in its shortest decimal form.
std::string messageText(void* vm, int i) {
  const int type = g_scriptHost.getArgType(vm, i);
  if (type != g_scriptHost.stringTypeId && (type == g_scriptHost.intTypeId || type == g_scriptHost.floatTypeId))
    return dtos10(g_scriptHost.getArgDouble(vm, i));
  size_t length = 0;
  const char* bytes = g_scriptHost.getArgBytes(vm, i, &length);
  return bytes ? std::string(bytes, length) : std::string();
}

}  // namespace

void cmd_confirm(void* vm) {
  setCommandName("confirm");
  if (!enoughArgs(g_scriptHost.countArgsWith1(vm), 2)) return;
  const int answer = confirmYesNo(messageText(vm, 1));
  g_scriptHost.returnInt(vm, 2, answer == kAnswerYes ? 1 : 0);
}

void cmd_inform(void* vm) {
  setCommandName("inform");
  if (!enoughArgs(g_scriptHost.countArgs(vm), 1)) return;
  showInformation(messageText(vm, 1));
}
