// The fatal stop and the allocation that cannot fail.
#pragma once

#include <cstddef>

// Restores the terminal, writes "\nFATAL: %s%s\n" to stderr and exits with code.
[[noreturn]] void Fatal(const char* text, const char* suffix, int code);
// A block of size bytes; out of memory ends the program (exit code 2).
void* AllocOrDie(size_t size);
