// Public interface of the engine's top layer: start-up, teardown and the entry that main.cpp
// calls.
#pragma once
#include "app/startup.h"
