// Test helper (POSIX): runs an action that must not wait forever in a child
// process that an alarm ends, so that a test of a hang fails instead of
// hanging the suite.
#ifndef KORVANE_TESTS_SANS_ATTENTE_H_
#define KORVANE_TESTS_SANS_ATTENTE_H_

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace korvane::test {

// The exit code of `action` run in a child process, or -1 when the child did
// not end by itself within `secondes` (or died of a signal).
inline int dans_un_fils(const std::function<int()>& action, unsigned secondes = 10) {
  std::fflush(nullptr);
  const pid_t fils = ::fork();
  if (fils == 0) {
    ::alarm(secondes);
    std::_Exit(action());
  }
  if (fils < 0) return -2;
  int statut = 0;
  while (::waitpid(fils, &statut, 0) < 0) {
  }
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_SANS_ATTENTE_H_
