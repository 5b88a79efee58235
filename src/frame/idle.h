// The idle work of every key wait: the clock on the upper status bar, the alarm and the screen
// saver, with the interval timer they share.
#pragma once

struct ReaderSession;

// Draws the clock when it is on and its minute changed (or force is set), and rings the alarm
// when its minute has come.
void IdleClockTick(ReaderSession& s, bool force);
// The IdleHook: runs the clock, the alarm and the screen saver until a key is waiting. Every
// wait is one poll until the next thing due.
void IdleRoutine(ReaderSession& s);
// Makes the two the clock's tick and the keyboard's IdleHook, working on the session.
void InstallIdleWork(ReaderSession& s);
