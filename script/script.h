// Public interface of the script subsystem: the one header other subsystems include.
#pragma once
#include "script/tokenizer.h"
#include "script/labels.h"
#include "script/script_loader.h"
#include "script/line_loop.h"
#include "script/error_report.h"
#include "script/archive.h"
#include "script/data_files.h"
#include "script/script_host.h"
#include "script/command_table.h"
#include "script/variables.h"
#include "script/expression.h"
