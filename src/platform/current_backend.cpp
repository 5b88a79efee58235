/*
 * Keeps a non-owning backend pointer; while it is null, CurrentBackend fills in the real terminal.
 */
#include "platform/current_backend.h"

#include "platform/terminal.h"

namespace {

Backend* g_backend = nullptr;

}  // namespace

Backend& CurrentBackend() {
  if (!g_backend) g_backend = &TerminalBackendInstance();
  return *g_backend;
}

void SetBackend(Backend* backend) { g_backend = backend; }
