// Messages of the sprite property, order and group commands (Shift-JIS bytes, from
// sprite_command_messages_cp932.cpp).
#pragma once

extern const char kMsgOrderBroken[];  // " オーダーが正しく設定されてません"
extern const char kMsgGroupCycle[];   // " グループを自分自身やその中に入れることはできません"
