// Movie commands: sp_ani and theora_create.
#pragma once

// n, file, flags, repeat count (0 endless), kind 0-6, frames per second (0 from the
// file), delay in ms: plays the movie inside sprite n.
void cmd_sp_ani(void* vm);
// Loads the Theora plug-in (plugin64/, plugin/, then the bare name); once per run.
void cmd_theora_create(void* vm);
