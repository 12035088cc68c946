// Public interface of the images subsystem: the one header other subsystems include.
#pragma once
