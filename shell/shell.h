// Public interface of the shell subsystem: the one header other subsystems include.
#pragma once
