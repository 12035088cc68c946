// The ruby handlers of the message layout: called at the slash of a "{base/reading}"
// group with the reading's position; lay the reading out into g_messageRuby above the
// base glyphs of g_messageText, or skip it while fast-forwarding.
#pragma once

// (text, group state in/out, position in/out, pen column, last byte index, column at the
// opening brace, cell advance, ruby y, first base glyph, last base glyph) -> 1.
using RubyHandler = int (*)(const char* text, int* groupState, int* position, int penColumn, int end,
                            int openColumn, int cellAdvance, int rubyY, int firstBase, int lastBase);

int layoutRuby(const char* text, int* groupState, int* position, int penColumn, int end, int openColumn,
               int cellAdvance, int rubyY, int firstBase, int lastBase);
int skipRuby(const char* text, int* groupState, int* position, int penColumn, int end, int openColumn,
             int cellAdvance, int rubyY, int firstBase, int lastBase);

// Indexed by the fast-forward mode: 0 lays the reading out, 1-4 skip it.
extern const RubyHandler g_rubyHandlers[5];
