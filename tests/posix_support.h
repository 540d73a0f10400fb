// What the unit tests of the POSIX build share beyond test_support.h: a run
// in a child process with its standard output caught.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

// Runs body in a child with its standard output in a pipe; gives back what
// it wrote there and its exit code (-1 when it did not exit).
inline std::pair<std::string, int> RunCapturingStandardOutput(const std::function<void()>& body) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    body();
    _exit(99);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
