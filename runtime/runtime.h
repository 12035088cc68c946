// Public interface of the runtime subsystem: the one header other subsystems include.
#pragma once
