// Public interface of the platform subsystem: the one header other subsystems include.
#pragma once
