/*
 * Holds the text that startPattern appends to an unknown pattern name when it reports it.
 */
#include "graphics/transitions/pattern_messages.h"

const char kMsgNoSuchEffect[] = " 存在しないエフェクトです";
