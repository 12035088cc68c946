// Signals while pack writes. A file-size limit makes a write fail with EFBIG, reported like
// any failed write, instead of killing pack. The stop signals, every one that ends a process
// by default and comes from outside it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
// SIGXCPU, SIGPIPE ...), remove the temporary files and the folders pack has begun, then end
// pack as the signal does by default.
#pragma once
#include <filesystem>

// Installs the handlers (once, at the start). A stop signal that was ignored when pack
// started (nohup, a background job) stays ignored.
void catchPackSignals();

// The stop signals held back while pack makes, moves or removes files, so that a handler
// never finds its list half-changed or a set of targets half-replaced; one that came
// meanwhile is handled on release.
void holdStopSignals();
void releaseStopSignals();

// A temporary file or a folder pack has just made (signals held since before it was made):
// removed, the latest first, should pack be stopped.
void noteBegun(const std::filesystem::path& path, bool folder);
// Forgets every path noted (signals held): each is in place now, or removed.
void forgetBegun();
// Removes every path noted, the latest first, and forgets them: for an end that leaves no
// time for the usual clean-up (running out of memory).
void removeBegun();
