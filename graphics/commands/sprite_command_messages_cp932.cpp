// Messages of the sprite property, order and group commands, compiled to Shift-JIS.
#include "graphics/commands/sprite_command_messages.h"

const char kMsgOrderBroken[] = " オーダーが正しく設定されてません";
const char kMsgGroupCycle[] = " グループを自分自身やその中に入れることはできません";
