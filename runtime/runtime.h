// Public interface of the runtime subsystem: the one header other subsystems include.
#pragma once
#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/dbcs.h"
#include "runtime/keyvalue.h"
