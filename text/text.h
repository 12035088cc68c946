// Public interface of the text subsystem: the one header other subsystems include.
#pragma once
#include "text/commands/font_commands.h"
#include "text/commands/message_create_commands.h"
#include "text/commands/backlog_commands.h"
#include "text/commands/backlog_sprite_commands.h"
#include "text/commands/message_routine_commands.h"
#include "text/commands/message_window_commands.h"
#include "text/commands/page_commands.h"
#include "text/commands/typing_commands.h"
#include "text/commands/string_sprite_commands.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/message_line.h"
#include "text/message_window.h"
#include "text/ruby_text.h"
#include "text/string_sprites.h"
#include "text/text_fonts.h"
#include "text/text_object.h"

// Fills the renderer's text hooks (graphics/text_hooks.h) and the line loop's message-line
// hook; called once at start-up.
void installTextHooks();
