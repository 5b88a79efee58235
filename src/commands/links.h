// The links in the message on screen (key W): found in its lines, listed, and one opened in
// the user's browser.
#pragma once

#include <string>
#include <vector>

struct ReaderSession;

// The links in the lines: a run of non-blank characters within one line that starts with
// http://, https://, ftp://, gopher://, telnet://, mailto: or www. (letters in either case),
// without the punctuation that ends a sentence after it or a closing bracket that it did not
// open. Each link once, in the order of its first place.
std::vector<std::string> FindLinks(const std::vector<std::string>& lines);

// The browser the links open in: sensible-browser where it is on the PATH, else BROWSER when
// it is set, else xdg-open.
std::string BrowserProgram();

// W: the links of the message on screen in a pick list; Enter opens the one under the bar
// in BrowserProgram() with the link as its one argument (no shell reads it). "No links in
// this message." when there are none.
void ShowLinks(ReaderSession& s);
