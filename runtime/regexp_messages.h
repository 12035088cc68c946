// Texts of the regular-expression layer, as Shift-JIS bytes.
#pragma once

extern const char kRegexpLoadFailed[];  // the library could not be loaded
