// Public interface of the sound subsystem: the one header other subsystems include.
#pragma once
