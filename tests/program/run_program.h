// Runs the dino executable for whole-program tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

struct ProgramResult {
  int status = -1;         // exit status when the program exited
  bool exited = false;     // false: killed by a signal or by the timeout
  bool timed_out = false;
  int signal = 0;          // the signal that ended it, when one did
  std::string output;      // stdout and stderr together
};

// Time allowed for one run to make no progress: a run ends on its own input
// script after a few hundred to a few thousand frames (the attract loop, the
// front end walked into play: about a minute on an idle machine). A run is
// stopped when for this long it has written nothing and used no processor
// time, or when it has run kProgramStallsPerRun times this long in all (a
// program that spins for ever): a machine under full load slows a run, and
// never stops it.
constexpr int kProgramTimeoutMs = 300000;
constexpr int kProgramStallsPerRun = 2;  // under ctest's own limit of 900 s

// The processor time a process has used so far, in clock ticks (0 when it
// cannot be read).
inline unsigned long long ProcessCpuTicks(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  char buf[1024];
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = '\0';
  // The fields after the command's name in parentheses: state is the 3rd,
  // utime the 14th and stime the 15th.
  const char* p = strrchr(buf, ')');
  unsigned long long utime = 0, stime = 0;
  if (!p || sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
  return utime + stime;
}

// What the program's standard output is: the test's pipe with stderr,
// closed, or a pipe whose reader has gone (stderr alone is then captured).
enum class ProgramStdout { kCaptured, kClosed, kReaderGone };

// Runs DINO_EXE_PATH with the arguments, kills it once it has made no
// progress for timeout_ms (times the build's DINO_BOUND_SCALE: the sanitizer
// builds run slower) or run kProgramStallsPerRun times that, and calls
// `during` (with the pid and the output so far) about every 50 ms while it
// runs.
inline ProgramResult RunProgram(const std::vector<std::string>& args, int timeout_ms,
                                const std::function<void(pid_t, const std::string&)>& during = {},
                                ProgramStdout stdout_kind = ProgramStdout::kCaptured) {
  timeout_ms *= DINO_BOUND_SCALE;
  ProgramResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    if (stdout_kind == ProgramStdout::kClosed) close(1);
    int gone[2];
    // As a shell starts a pipeline: SIGPIPE at its default, whatever the test's.
    if (stdout_kind == ProgramStdout::kReaderGone && signal(SIGPIPE, SIG_DFL) != SIG_ERR && pipe(gone) == 0) {
      dup2(gone[1], 1);
      close(gone[0]);
      close(gone[1]);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DINO_EXE_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DINO_EXE_PATH, argv.data());
    _exit(127);
  }
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  const auto start = std::chrono::steady_clock::now();
  auto last_progress = start;
  size_t last_output = 0;
  unsigned long long last_cpu = 0;
  int wstatus = 0;
  bool done = false;
  while (!done) {
    struct pollfd p = {out[0], POLLIN, 0};
    poll(&p, 1, 50);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    if (waitpid(pid, &wstatus, WNOHANG) == pid) {
      done = true;
      break;
    }
    if (during) during(pid, result.output);
    const auto now = std::chrono::steady_clock::now();
    const unsigned long long cpu = ProcessCpuTicks(pid);
    if (result.output.size() != last_output || cpu != last_cpu) {
      last_output = result.output.size();
      last_cpu = cpu;
      last_progress = now;
    }
    auto ms = [&now](std::chrono::steady_clock::time_point since) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
    };
    if (ms(last_progress) > timeout_ms || ms(start) > static_cast<long long>(timeout_ms) * kProgramStallsPerRun) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      done = true;
    }
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
  close(out[0]);
  if (!result.timed_out && WIFEXITED(wstatus)) {
    result.exited = true;
    result.status = WEXITSTATUS(wstatus);
  }
  // A run that did not exit says why at the end of its output, which the
  // failing test prints.
  if (result.timed_out) {
    result.output += "\n[run_program: stopped by the test: no progress for " + std::to_string(timeout_ms) +
                     " ms, or " + std::to_string(timeout_ms * kProgramStallsPerRun) + " ms in all]\n";
  } else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
    result.output += "\n[run_program: ended by signal " + std::to_string(WTERMSIG(wstatus)) + "]\n";
  }
  // In a sanitizer build a report fails the test whatever the run's status.
  const char* const kSanitizerReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                           "WARNING: ThreadSanitizer"};
  for (const char* report : kSanitizerReports)
    if (result.output.find(report) != std::string::npos)
      ADD_FAILURE() << "the program's run made a sanitizer report (\"" << report << "\"):\n" << result.output;
  return result;
}

// Writes text to a fresh file below the test process's own folder, which
// goes when the process ends; returns its path.
inline std::string WriteTempFile(const std::string& name, const std::string& text) {
  std::string path = TestScratchDir() + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  return path;
}
