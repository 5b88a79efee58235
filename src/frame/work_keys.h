// The help rows of the keys that work through a big packet (twit list, limit, tags, links,
// pipe), in the help window's two columns; the help's second page lists them.
#pragma once

inline constexpr const char* kWorkKeyHelpLines[] = {
    " K      Twit sender/subject           Alt-K   List/delete twit rules",
    " |      Limit to matching msgs        *       Tag/untag message",
    " Alt-U  Untag all messages            W       List/open links in msg",
    " !      Pipe msg to a command",
};
