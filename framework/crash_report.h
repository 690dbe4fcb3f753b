// Crash output: a program that takes a fatal signal writes its backtrace to
// stderr before it dies, so a failing run's log shows where.
#pragma once

// Installs the handlers for the fatal signals (once; later calls do
// nothing). Each writes "dino: fatal signal N (NAME)", the backtrace, and
// then ends the program by the same signal with its default action, so the
// exit status still names the signal. In sanitizer builds the sanitizer
// keeps the memory-fault signals and prints its own report for them.
void InstallCrashReport();

// Whether InstallCrashReport takes this signal in this build.
bool CrashReportHandles(int sig);
