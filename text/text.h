// Public interface of the text subsystem: the one header other subsystems include.
#pragma once
