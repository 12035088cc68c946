// The one Squirrel VM: its creation with the engine's functions, running Squirrel files,
// the print function, and the entries through which Squirrel calls command bodies.
#include "script/squirrel/squirrel_host.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files.h"
#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/core/script_cp932.h"
#include "script/core/tokenizer.h"
#include "script/host/command_args.h"
#include "script/commands/random.h"
#include "script/commands/script_helpers.h"
#include "script/squirrel/squirrel_host_internal.h"
#include "script/squirrel/squirrel_messages.h"
#include "sqstdlib.h"

HSQUIRRELVM g_pSquirrelVM = nullptr;
char g_squirrelErrorText[1024];

namespace {

int g_squirrelDepth = 0;          // engine calls into Squirrel now running
bool g_squirrelCloseRequested = false;    // close g_pSquirrelVM once g_squirrelDepth is back to 0

void closeSquirrelNow() {
  g_squirrelCloseRequested = false;
  if (HSQUIRRELVM vm = g_pSquirrelVM) {
    g_pSquirrelVM = nullptr;
    sq_close(vm);
  }
}

// --- Entries of command bodies -------------------------------------------------------

// A native function does not know which command it stands for and the engine's carry no
// free variables (they would count as arguments): each registered function is one
// instantiation of squirrelEntry<N>, and slot N says which body it runs.
constexpr size_t kMaxSquirrelEntries = 512;
CommandBody g_entryBodies[kMaxSquirrelEntries];
size_t g_entryCount = 0;

SQInteger silentErrorHandler(HSQUIRRELVM) { return 0; }

// The Squirrel code of a VM that is to be closed stops without an error report. With no
// steps left every call and backward jump raises, and the error passes every catch: a
// try around the code that called end (or met a quit) cannot keep it running.
void silenceAndStop(HSQUIRRELVM v) {
  for (HSQUIRRELVM target : {v, g_pSquirrelVM}) {
    if (!target) continue;
    sq_newclosure(target, silentErrorHandler, 0);
    sq_seterrorhandler(target);
  }
  sq_setexecutionbudget(v, 0);
}

// Unwinds the Squirrel code of a VM that is to be closed.
SQInteger stopForClose(HSQUIRRELVM v) {
  silenceAndStop(v);
  return sq_throwerror(v, "end");
}

// A long regexp search asks now and then whether to stop: a quit (a quit signal) stops it,
// and the run ends as at its next engine call. A closed window is no quit: the game answers
// it once its messages are read again.
SQBool stopRegexpAtQuit(HSQUIRRELVM v) {
  if (!quitRequested()) return SQFalse;
  requestSquirrelClose();
  if (v) silenceAndStop(v);
  return SQTrue;
}

template <size_t N>
SQInteger squirrelEntry(HSQUIRRELVM v) {
  if (g_squirrelCloseRequested) {
    // An error handler that catches the stop in a loop would hold the run.
    if (quitRequested()) endRunIfQuitHeld();
    return stopForClose(v);
  }
  // The body reads its arguments from v whoever holds the accessors now: Squirrel code
  // also runs under the engine's own calls into the VM (a _get delegate of the root table
  // when a bound name is looked up), with the caller's accessors in place. Reports locate
  // the call in the thread that made it (a thread has a stack of its own).
  const ScriptHostTable saved = g_scriptHost;
  if (saved.hostKind == kHostSquirrel)
    g_scriptHost.currentVm = v;
  else
    switchHostToSquirrel(v);
  const unsigned outerNames = startCommandNames();
  g_entryBodies[N](v);
  endCommandNames(outerNames);
  if (saved.hostKind != kHostSquirrel)
    restoreHost(saved);
  else if (g_scriptHost.hostKind == kHostSquirrel)
    g_scriptHost.currentVm = saved.currentVm;
  // A quit (end, a signal, the window gone) ends the Squirrel run as it ends the own script's.
  if (quitRequested()) requestSquirrelClose();
  if (g_squirrelCloseRequested) return stopForClose(v);
  // One value: what the body pushed last, or what was on top before (the last argument
  // or the environment object) when it pushed nothing.
  return 1;
}

template <size_t... I>
constexpr std::array<SQFUNCTION, sizeof...(I)> makeSquirrelEntries(std::index_sequence<I...>) {
  return {&squirrelEntry<I>...};
}
constexpr std::array<SQFUNCTION, kMaxSquirrelEntries> kSquirrelEntries =
    makeSquirrelEntries(std::make_index_sequence<kMaxSquirrelEntries>());

void appendSquirrelLine(void* context, const char* line, int length, int) {
  std::string& out = *static_cast<std::string*>(context);
  out.append(line, static_cast<size_t>(length));
  out.push_back('\n');
}

// Bytes of text that fit in room without splitting a double-byte character.
size_t fittingLength(const char* text, size_t length, size_t room) {
  if (length <= room) return length;
  size_t i = 0;
  while (i < room) {
    size_t step = dbcsCharLength(text, i, length);
    if (i + step > room) break;
    i += step;
  }
  return i;
}

void appendErrorText(const char* text, size_t length) {
  size_t used = strnlen(g_squirrelErrorText, sizeof g_squirrelErrorText - 1);
  size_t n = fittingLength(text, length, sizeof g_squirrelErrorText - 1 - used);
  std::memcpy(g_squirrelErrorText + used, text, n);
  g_squirrelErrorText[used + n] = '\0';
}

// A file that failed closes the VM; the functions of the files before it go too.
void reportSquirrelFileFailure(const std::string& report, const ScriptPlace* place) {
  errorcAt(place, report, 1);
  noteLanguageStateLost(BoundLanguage::kSquirrel, report);
  requestSquirrelClose();
}

}  // namespace

void enterSquirrel() { ++g_squirrelDepth; }

void leaveSquirrel() {
  if (g_squirrelDepth > 0) --g_squirrelDepth;
  if (g_squirrelDepth == 0 && g_squirrelCloseRequested) closeSquirrelNow();
}

void requestSquirrelClose() {
  g_squirrelCloseRequested = true;
  if (g_squirrelDepth == 0) closeSquirrelNow();
  else if (g_pSquirrelVM) silenceAndStop(g_pSquirrelVM);
}

bool squirrelCloseRequested() { return g_squirrelCloseRequested; }

void clearSquirrelErrorText() { g_squirrelErrorText[0] = '\0'; }

void squirrelPrintFunc(HSQUIRRELVM, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (n >= static_cast<int>(sizeof small)) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  } else if (n > 0) {
    text.assign(small, static_cast<size_t>(n));
  }
  va_end(again);
  writeConsole(text);
  appendErrorText(text.data(), text.size());
}

void registerSquirrelFunction(HSQUIRRELVM vm, const char* name, CommandBody body) {
  if (!body || g_entryCount >= kMaxSquirrelEntries) return;
  size_t n = g_entryCount++;
  g_entryBodies[n] = body;
  sq_pushroottable(vm);
  sq_pushstring(vm, name, -1);
  sq_newclosure(vm, kSquirrelEntries[n], 0);
  sq_setnativeclosurename(vm, -1, name);  // names the function in call-stack reports
  sq_newslot(vm, -3, SQFalse);
  sq_pop(vm, 1);
}

HSQUIRRELVM createSquirrelVm() {
  HSQUIRRELVM vm = sq_open(1024);
  if (!vm) return nullptr;
  sq_setprintfunc(vm, squirrelPrintFunc, squirrelPrintFunc);
  sq_pushroottable(vm);  // stays on the stack
  sqstd_register_iolib(vm);
  // file(), dofile and the like open regular files only: a FIFO or device in the game's
  // folder would stop the game.
  sqstd_setfileopenhook(vm, [](const SQChar* path, const SQChar* mode) -> void* {
    return hostOpenRegularFile(path, mode);
  });
  sqstd_register_bloblib(vm);
  sqstd_register_mathlib(vm);
  // rand() and srand() are the run-time library's generator, shared with the rand command.
  sqstd_setrandomhooks(
      vm, [](SQUnsignedInteger seed) { seedRandom(seed); }, []() -> SQInteger { return nextRandom(); });
  sqstd_register_systemlib(vm);
  sqstd_register_stringlib(vm);
  sqstd_rex_setstophook(stopRegexpAtQuit);
  sqstd_seterrorhandlers(vm);
  // Registered after the base library, so print and error replace its functions.
  g_entryCount = 0;  // only one VM lives at a time
  for (const ScriptHelperFunction& h : scriptHelperFunctions()) registerSquirrelFunction(vm, h.name, h.body);
  return vm;
}

HSQUIRRELVM ensureSquirrelVm() {
  if (g_pSquirrelVM) return g_squirrelCloseRequested ? nullptr : g_pSquirrelVM;
  HSQUIRRELVM vm = createSquirrelVm();
  if (!vm) return nullptr;
  for (const CommandEntry& e : engineCommands())
    if (!e.ownScriptOnly) registerSquirrelFunction(vm, e.name, e.body);
  g_pSquirrelVM = vm;
  return vm;
}

void runSquirrelFile(HSQUIRRELVM vm, const char* fileName, int fromOwnScript) {
  if (!vm) return;
  std::string text;
  if (!loadFileToString(fileName, text)) return;  // the file opener has reported it
  splitPath(g_pathParts, fileName, 0, "/");
  std::string source;
  source.reserve(text.size() + 64);
  splitScriptLines(text.data(), static_cast<int>(text.size()), appendSquirrelLine, &source);
  text.clear();

  ScriptPlace storage;
  const ScriptPlace* place = keepStatementPlace(storage);
  enterSquirrel();
  SQInteger top = sq_gettop(vm);
  clearSquirrelErrorText();
  if (SQ_FAILED(sq_compilebuffer(vm, source.data(), static_cast<SQInteger>(source.size()), fileName, SQTrue))) {
    setCommandName("loadSqu");
    reportSquirrelFileFailure(std::string(fileName) + kSquirrelLoadFailed + g_squirrelErrorText, place);
  } else {
    ScriptHostTable saved = g_scriptHost;
    if (fromOwnScript) switchHostToSquirrel(vm);
    sq_pushroottable(vm);
    clearSquirrelErrorText();
    if (SQ_FAILED(sq_call(vm, 1, SQFalse, SQTrue)) && !g_squirrelCloseRequested) {
      setCommandName("loadSqu");
      reportSquirrelFileFailure(std::string(fileName) + kSquirrelRunFailed + g_squirrelErrorText, place);
    }
    if (fromOwnScript) restoreHost(saved);
  }
  sq_settop(vm, top);
  leaveSquirrel();
}

void cmd_loadSqu(void* vm) {
  setCommandName("loadSqu");
  // From Squirrel the file runs with the Squirrel accessors already in place; from the
  // own script and from Lua they are installed for the run and the caller's put back.
  bool fromSquirrel = g_scriptHost.hostKind == kHostSquirrel && g_pSquirrelVM != nullptr;
  std::string file = argBytes(vm, 1);
  HSQUIRRELVM squirrel = ensureSquirrelVm();
  if (!squirrel) return;
  runSquirrelFile(squirrel, file.c_str(), fromSquirrel ? 0 : 1);
}
