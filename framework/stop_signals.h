// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT), and the file-size signal it does without.
#pragma once

// Ignores SIGXFSZ, so that a write past the file-size limit fails with
// EFBIG and is handled as a full disk is. Installs the handlers of the stop
// signals and starts their watcher: a handler only notes the first signal; a
// second one, of any of the four kinds, ends the program at once by its
// default action.
void StopSignalsInstall();

// The frame loop calls this each frame: once a stop signal has come, one
// line names it and the quit is requested, so the run ends through the
// program's own quit path, as the TEST switch at the end of an input script
// ends it.
void StopSignalPoll();

// What the quit path leaves behind that the watcher must leave too when it
// ends the run itself: when no frame has taken a stop signal within
// kStopSignalGraceMicros (the boot, a wait for the state's lock, a frame
// that is stuck), the watcher says the line, requests the quit, runs this
// (on a thread of its own, for kStopSignalLastWriteMicros at most) and ends
// the program by the signal.
constexpr long kStopSignalGraceMicros = 1000000;
constexpr long kStopSignalLastWriteMicros = 2000000;
void StopSignalSetLastWrite(void (*last_write)());

// The orderly end claims the end of the run before it starts: false when
// the watcher has it already, and then the caller must leave everything to
// it (StopSignalWaitForEnd). Once claimed after a stop signal, the watcher
// gives the orderly end kStopSignalOrderlyEndMicros before it ends the
// program by the signal.
constexpr long kStopSignalOrderlyEndMicros = 5000000;
bool StopSignalEndBegins();
// Waits for the watcher to end the program; never returns.
[[noreturn]] void StopSignalWaitForEnd();

// The signal's name ("SIGTERM"), or "?" for one that is not a stop signal.
const char* StopSignalName(int sig);

// After the orderly end (run at exit, after the log is written out): when
// a stop signal came, ends the program by that signal with its default
// action, so the exit status still names it (128 + N in a shell). Returns
// when none came.
void StopSignalEndProgram();
