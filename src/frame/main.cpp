/*
 * Hands the command line unchanged to NobrakMain, whose result becomes the exit status.
 */
#include "frame/startup.h"

int main(int argc, char** argv) { return NobrakMain(argc, argv); }
