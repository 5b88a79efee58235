// Line ends at the editor's border: a POSIX editor's text file ends its lines with LF, the
// stored message texts with CR LF.
#pragma once

#include <string>
#include <string_view>

// Every line end (CR LF, LF or a lone CR) made LF.
std::string LfLineEnds(std::string_view text);
// Every line end (CR LF, LF or a lone CR) made CR LF.
std::string CrLfLineEnds(std::string_view text);
