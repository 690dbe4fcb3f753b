// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT), and the file-size signal it does without.
#pragma once

// Ignores SIGXFSZ, so that a write past the file-size limit fails with
// EFBIG and is handled as a full disk is. Installs the handlers of the stop
// signals: a handler only notes the signal; a second one of the same kind
// ends the program at once, by its default action.
void StopSignalsInstall();

// The frame loop calls this each frame: once a stop signal has come, one
// line names it and the quit is requested, so the run ends through the
// program's own quit path, as the TEST switch at the end of an input script
// ends it.
void StopSignalPoll();
// The stop signal that arrived, or 0.
int StopSignalTaken();

// The signal's name ("SIGTERM"), or "?" for one that is not a stop signal.
const char* StopSignalName(int sig);

// After the orderly end (run at exit, after the log is written out): when
// a stop signal came, ends the program by that signal with its default
// action, so the exit status still names it (128 + N in a shell). Returns
// when none came.
void StopSignalEndProgram();
