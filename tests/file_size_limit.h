// Runs a piece of a test with files limited to a size: a write past the limit fails
// (SIGXFSZ is ignored meanwhile) instead of ending the test. Children started meanwhile
// inherit the limit.
#pragma once
#include <sys/resource.h>

#include <csignal>

template <class Body>
void withFileSizeLimit(rlim_t bytes, Body body) {
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = bytes;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  body();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
}
