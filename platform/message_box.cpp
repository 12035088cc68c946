// Message boxes (stub until the SDL version lands).
#include "platform/message_box.h"

#include <cstdio>

int showMessageBox(const char* title, const char* text, MessageBoxButtons, MessageBoxIcon, const char*, const char*) {
  std::fprintf(stderr, "[%s] %s\n", title, text);
  return 0;
}
void setMessageBoxParent(void*) {}
