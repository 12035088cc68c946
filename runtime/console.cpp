// The console is the process's standard output; closing it points standard output at
// /dev/null (keeping the original), opening it gives the original back.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/dbcs.h"
#include "runtime/log.h"

namespace {
int g_savedStdout = -1;

// The locale the user's environment names (LC_ALL, LC_CTYPE, LANG), read without making it
// the process's own: number formatting and character classes stay those of the C locale.
bool environmentLocaleIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

// Script texts are Shift-JIS; a person reading a UTF-8 terminal sees them converted. Pipes
// and files get the bytes unchanged, so whatever reads them sees what the script wrote.
bool convertForTerminal() {
  static const bool utf8Locale = environmentLocaleIsUtf8();
  return utf8Locale && isatty(STDOUT_FILENO);
}

}  // namespace

void writeConsole(std::string_view text) {
  if (text.empty()) return;
  const std::string utf8 = convertForTerminal() ? cp932ToUtf8(std::string(text)) : std::string();
  if (!utf8.empty()) text = utf8;
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A pipe or file gets each text as it is written, not only at exit (nor never, when the
  // run is killed).
  std::fflush(stdout);
}

void closeConsole() {
  if (g_savedStdout >= 0) return;
  std::fflush(stdout);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  g_savedStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (g_savedStdout >= 0) dup2(null, STDOUT_FILENO);
  close(null);
}

void openConsole() {
  if (g_savedStdout < 0) return;
  std::fflush(stdout);
  dup2(g_savedStdout, STDOUT_FILENO);
  close(g_savedStdout);
  g_savedStdout = -1;
}
