// Public interface of the text subsystem: the one header other subsystems include.
#pragma once
#include "text/ruby_text.h"
#include "text/text_fonts.h"
#include "text/text_object.h"
