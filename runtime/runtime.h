// Public interface of the runtime subsystem: the one header other subsystems include.
#pragma once
#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/dbcs.h"
#include "runtime/keyvalue.h"
#include "runtime/game_info.h"
#include "runtime/paths.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/cpu.h"
#include "runtime/fastmath.h"
#include "runtime/matrix.h"
#include "runtime/regexp.h"
