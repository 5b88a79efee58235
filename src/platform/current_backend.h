// Which backend the screen and the keys use: the real terminal unless a test installed another.
#pragma once

#include "platform/backend.h"

// The backend in use; the real terminal unless a test installed another.
Backend& CurrentBackend();
void SetBackend(Backend* backend);
