// Start-up of the settings: the message directories, the colours, the configuration file
// (with the first-run flow and the configure-only switch) and the alarm time.
#pragma once

struct ReaderSession;

// Creates MSGS and OLDMSGS when missing; ends with exit code 1 when either cannot be made.
void EnsureMessageDirs();
// Loads Nobrak.col and Nobrak2.cfg (running the configuration editor on the first run or
// when configure_only is set, which then ends the program with exit code 0), then
// Nobrak2.opt and the alarm.
// Loads the alarm time; LoadSettings calls it at its end when given.
using LoadAlarmHook = void (*)(ReaderSession& s);
void LoadSettings(ReaderSession& s, bool configure_only, LoadAlarmHook load_alarm = nullptr);
