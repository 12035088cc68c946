// Regular-expression commands: regexp_create, regexp_count, regexp_match,
// regexp_replace, regexp_trans, regexp_split (the library binding is runtime/regexp.h).
#pragma once
#include <string>
#include <vector>

// Bodies shared by the three languages.
void cmd_regexp_create(void* vm);
void cmd_regexp_count(void* vm);
void cmd_regexp_replace(void* vm);
void cmd_regexp_trans(void* vm);
// Lua and Squirrel bodies; the own script's forms parse their own argument text.
void cmd_regexp_match(void* vm);
void cmd_regexp_split(void* vm);
void handleRegexpMatch(const char* text, int length);
void handleRegexpSplit(const char* text, int length);

