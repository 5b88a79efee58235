// Forwarding the message on screen to an area: its text unquoted under three lines that say
// who forwarded it and where and by whom it was written.
#pragma once

#include <string>
#include <vector>

struct ReaderSession;

// What the forwarded message is made of.
struct ForwardSource {
  std::string area, from, to, date;
  std::vector<std::string> lines;
};
// The new message's text, each line ended by "\n": "* Forwarded by <user>", "* Originally in
// <area>", "* From <from> to <to>, <date>", an empty line and the original lines. Kludge lines
// are left out, and tear and origin lines are defused as a quote defuses them ("-+-",
// " + Origin: "), so that the forward's own end is the only one; header values lose their
// control bytes.
std::string ForwardedText(const std::string& user, const ForwardSource& source);

// Alt-W: asks the area, the receiver and the subject (both proposed as the original's), writes
// the forwarded text and goes on as E does (the editor, the save question, the operation).
void ForwardMessage(ReaderSession& s);
