// Public interface of the graphics subsystem: the one header other subsystems include.
#pragma once
