// Error reports of commands: fatal ones go to the log and the "Error" box, plain ones
// to the console. Neither stops the script.
#pragma once
#include <cstdint>
#include <string>

#include "script/archive/archive_report.h"  // errord, the same without the script location

// With fatal set: reportError(formatScriptLocation(message)); else the located text
// and a line feed on standard output.
void errorc(std::string message, int fatal);
// Host kind, "：", and the message placed in the running script (own script, Lua, Squirrel).
std::string formatScriptLocation(const std::string& message);
// A command's place in the script, kept for a report made later on the command's behalf:
// formatScriptLocation(message) there is before + message + after.
struct ScriptPlace {
  std::string before, after;
};
// The running command's place, or the place set for reports while one is.
ScriptPlace currentScriptPlace();
// While a place is set (not null), formatScriptLocation and errorc name it instead of the
// running command: a sound asked for with a delay loads at a later frame and is reported at
// the line of the sd that asked for it. Returns the place set before, to be set back.
const ScriptPlace* setReportPlace(const ScriptPlace* place);
// errorc at place, when one is given.
void errorcAt(const ScriptPlace* place, std::string message, int fatal);
// The place of the own script's running statement, kept in storage for the reports of a
// call into Lua or Squirrel: the code called may load a save, which moves the script. Null
// when Lua or Squirrel made the call: their place is read from their stack, which stays.
const ScriptPlace* keepStatementPlace(ScriptPlace& storage);
// Fatal report of a mistake in the running line (an unclosed quote ...), made once for each
// message and script line: a loop over the line raises one box.
void reportScriptMistake(const std::string& message);
// Fatal report of a mistake in the running message line: the script location names the
// script and line and no command (a message line runs none).
void reportAtMessageLine(const std::string& message);
// Fatal report of a syntax error in an assignment or expression.
void reportScriptError(const std::string& message);
// The same text as a plain report on the console (reads of undeclared variables).
void noteScriptError(const std::string& message);
