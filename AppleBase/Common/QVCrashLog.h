#pragma once

#include <QList>

// A last line in the log when the program dies of a fatal signal (SIGSEGV, SIGBUS, SIGABRT,
// SIGFPE, SIGILL): "<time> +0000 [FATAL] terminated by signal <number> (<name>)". The handler
// uses async-signal-safe calls only (clock_gettime, write(2) to a descriptor of the current log
// file kept ready by the log), then restores the default action and raises the signal again, so
// the program still ends by that signal (with its core dump, where the system keeps one).
//
// A signal someone else already handles (a sanitizer, a debugging tool) is left to them.

// Installs the handler for each of the five signals whose action is still the default one;
// answers the signals it took. Installing again takes nothing more. Main thread, at start-up.
QList<int> QVCrashLogInstall();

// The log file the handler writes to: the log calls it as it opens, switches and closes its
// files (-1: none), under its own lock. The handler writes to a duplicate of `fd`, so closing
// `fd` later does not pull the file from under a handler that runs meanwhile.
void QVCrashLogSetFile(int fd);

// The line the handler writes for `signal` at `secondsSince1970` (UTC), newline included, into
// `buffer` of `size` bytes; answers its length. Async-signal-safe.
int QVCrashLogFormatLine(int signal, long long secondsSince1970, char *buffer, int size);
