// Public interface of the script subsystem: the one header other subsystems include.
#pragma once
