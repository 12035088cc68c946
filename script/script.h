// Public interface of the script subsystem: the one header other subsystems include.
// Everything else under script/ is private to the subsystem (its tests may include it).
#pragma once
#include "script/archive/archive.h"       // data archives and whole-file reads
#include "script/archive/data_files.h"    // compressed data files (settings, saves)
#include "script/commands/file_commands.h"  // file commands and existArchiveFile (existFile2)
#include "script/commands/variable_commands.h"  // int / string declarations (saved variables)
#include "script/commands/plugin_commands.h"  // the plug-in loader the plug-in host fills
#include "script/core/control_flow.h"     // for and if state (a save-state restore resets it)
#include "script/core/error_report.h"     // errorc / errord and fatal reports
#include "script/core/expression.h"       // expression values (commands that read raw argument text)
#include "script/core/flow_messages.h"    // texts of the flow reports (missing label ...)
#include "script/core/line_loop.h"        // interpreter state: quit request, jump mode, position
#include "script/core/reading_modes.h"    // skip, auto and read-state flags of the message wait
#include "script/core/script_loader.h"    // the script index and its read-state maps
#include "script/core/subroutines.h"      // gosub frames and stacks, the calls of labels (message routines)
#include "script/core/variables.h"        // named variables and registers
#include "script/host/argument_messages.h"  // argument-check messages of command bodies
#include "script/host/command_args.h"     // argument helpers of command bodies
#include "script/host/command_table.h"    // command entries and the command table
#include "script/commands/builtin_commands.h"  // start-up: registration of every command
#include "script/core/script_host.h"      // the accessor table every command body uses
#include "script/lua/lua_host.h"          // the Lua state (plug-in calls switch to it)
#include "script/squirrel/squirrel_host.h"  // the Squirrel VM (idem)
#include "script/commands/random.h"       // start-up and teardown (app/): the random generator
#include "script/commands/text_buffer.h"  // idem: the text buffers
#include "script/core/script_cp932.h"     // idem: the interpreter's own texts
#include "script/commands/script_helpers.h"  // idem: the Lua and Squirrel helper functions
#include "script/script_hooks.h"          // idem: the hook records inside the subsystem
