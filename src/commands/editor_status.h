// How the editor ended, as the save question tells it. An editor that fails (vim's :cq) or
// is killed has not said yes to its text: the question then says so and defaults to No.
#pragma once

#include <string>

// The question after an editor that ended with status (RunProgram's: the exit status, or
// 128 + the signal that ended it): empty for 0; " The editor ended with status N: save the
// message anyway (y/N/edit)? "; or " The editor was ended by signal N: ..." for 129 to 192,
// which is how a shell reports a child killed by a signal.
std::string EditorStatusQuestion(int status);
