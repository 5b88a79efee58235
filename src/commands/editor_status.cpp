/*
 * Words the save question from the editor's exit status: 0 gives an empty string, 137 reads as
 * signal 9, while 128 and 193 are told as plain statuses.
 */
#include "commands/editor_status.h"

#include "tui/text.h"

namespace {

// Signal numbers go up to SIGRTMAX (64 on Linux).
constexpr int kLastSignalStatus = 128 + 64;

}  // namespace

std::string EditorStatusQuestion(int status) {
  if (status == 0) return std::string();
  if (status > 128 && status <= kLastSignalStatus)
    return StringPrintf(" The editor was ended by signal %d: save the message anyway "
                        "(y/N/edit)? ", status - 128);
  return StringPrintf(" The editor ended with status %d: save the message anyway (y/N/edit)? ",
                      status);
}
