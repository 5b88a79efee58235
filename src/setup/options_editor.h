// The Alt-O window: the options of Nobrak2.opt, in the configuration editor's style.
#pragma once

struct ReaderSession;

// Shows every option of the table; Enter changes the one under the bar, X saves and leaves, Q or
// Esc leaves without saving (asking first when something was changed). True when the options in
// force (s.options) changed.
bool OptionsEditor(ReaderSession& s);
