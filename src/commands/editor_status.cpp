#include "commands/editor_status.h"

#include <cstdio>

namespace {

// Signal numbers go up to SIGRTMAX (64 on Linux).
constexpr int kLastSignalStatus = 128 + 64;

}  // namespace

std::string EditorStatusQuestion(int status) {
  if (status == 0) return std::string();
  char text[96];
  if (status > 128 && status <= kLastSignalStatus)
    std::snprintf(text, sizeof text, " The editor was ended by signal %d: save the message anyway "
                  "(y/N/edit)? ", status - 128);
  else
    std::snprintf(text, sizeof text, " The editor ended with status %d: save the message anyway "
                  "(y/N/edit)? ", status);
  return text;
}
