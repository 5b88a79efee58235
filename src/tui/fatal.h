// The fatal stop and the allocation that cannot fail.
#pragma once

#include <cstddef>
#include <functional>

// Restores the terminal, writes "\nFATAL: %s%s\n" to stderr, runs the fatal hook and exits
// with code. With err (an errno) the text is a path, and a line "path: reason" follows.
[[noreturn]] void Fatal(const char* text, const char* suffix, int code, int err = 0);
// Work that a fatal stop must still do, given Fatal's text and suffix (the reader keeps the
// reading state of the sitting); nullptr for none. A Fatal from inside it ends at once.
using FatalHook = std::function<void(const char* text, const char* suffix)>;
void SetFatalHook(FatalHook hook);
// Runs the fatal hook once (then it is cleared): for the other stops that end the program at
// once, such as a pick list out of memory.
void RunFatalHook(const char* text, const char* suffix);
// A block of size bytes; out of memory ends the program (exit code 2).
void* AllocOrDie(size_t size);
