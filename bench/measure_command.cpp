// measure_command COMMAND [ARGS...]: runs COMMAND with its output
// discarded and prints "WALL CPU PEAK": wall seconds from start to exit,
// CPU seconds of all its threads (user + system), and its peak resident
// memory in KiB. Exits 0 only when the command did.
//
// The end-to-end benchmark times every run with this, so the converter and
// its floor are measured the same way, to the microsecond, and without
// GNU time, which a bare Debian does not have. The CPU figure is the one
// to compare changes by: wall time on a busy or throttled machine drifts
// far more between runs than the work done.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: measure_command COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure_command: fork");
    return 2;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("measure_command: wait4");
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%.6f %.6f %ld\n", wall, cpu, usage.ru_maxrss);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure_command: %s did not exit cleanly (status %d)\n", argv[1], status);
    return 1;
  }
  return 0;
}
