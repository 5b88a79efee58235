// Taglines: a line of wit under the text ("... " and the tagline), picked after the editor
// from a file of them (one a line, code page 437), and saved into that file from a message
// with Alt-G.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct EditorText;
struct Options;
struct ReaderSession;

// A tagline with its "... " stays within the 80 columns of a message line.
constexpr size_t kMaxTagline = 76;
// As many as a pick list holds; the rest of a longer file is not offered.
constexpr size_t kMaxTaglines = 4000;

// The taglines file of the options: its own name, or taglines.txt in the working directory.
std::string TaglinesPath(const Options& options);
// The taglines of a file's text: one a line (CR LF, LF or a lone CR), trailing blanks and
// blank lines passed over, control bytes dropped, each cut to kMaxTagline, at most
// kMaxTaglines of them.
std::vector<std::string> ParseTaglines(std::string_view file);
// An index below count (at least 1) from the random source.
size_t RandomTaglineIndex(size_t count, const std::function<uint32_t()>& random);
// The text with "... " and the tagline as its last line: its trailing line ends go first, and
// the result ends with one "\n".
std::string WithTagline(std::string_view text, const std::string& tagline);
// True when the text's last non-blank line begins with "... ": it has its tagline.
bool EndsWithTagline(std::string_view text);
// The tagline of a message: what follows "... " on its last line that begins so, cleaned as
// ParseTaglines cleans a line; empty when there is none.
std::string FindTagline(const std::vector<std::string>& lines);
// Adds the tagline as a CR LF line to the file's text (after a line end of its own when its
// last line has none); false, the text unchanged, when the file holds it already.
bool AddTagline(std::string* file, const std::string& tagline);

// After the editor: the pick list of the taglines with the bar on a random one (from
// s.taglineRandom, else std::rand). Enter appends the tagline under the bar to the message
// text at path and to *text, the editor's result read from it, R puts the bar on another at
// random, Esc appends none. A missing or empty file is told and nothing is asked.
void OfferTagline(ReaderSession& s, const char* path, EditorText* text);
// Alt-G: the tagline of the message on screen into the taglines file, unless it is there.
void SaveTagline(ReaderSession& s);
