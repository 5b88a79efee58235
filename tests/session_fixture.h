// The session the tests work on: one for the whole test program, as the program has one per
// run. Its clock tick is the idle work's, as in the program.
#pragma once

#include "viewer/session.h"

ReaderSession& TestSession();
