// Dialog commands: a Yes/No question and an information box.
#include "script/commands/dialog_commands.h"

#include <string>

#include "runtime/convert.h"
#include "runtime/log.h"
#include "script/host/command_args.h"
#include "script/host/command_table.h"
#include "script/core/error_report.h"
#include "script/core/script_cp932.h"
#include "script/core/script_host.h"

void cmd_confirm(void* vm) {
  setCommandName("confirm");
  // Only kAnswerYes gives 1; every other answer from confirmYesNo gives 0 in argument 2.
  const int answer = confirmYesNo(argText(vm, 1));
  g_scriptHost.returnInt(vm, 2, answer == kAnswerYes ? 1 : 0);
}

void cmd_inform(void* vm) {
  setCommandName("inform");
  // Only the first argument is shown, and nothing is returned to the script.
  showInformation(argText(vm, 1));
}
