/*
 * Passes the command line to DinoMain and returns its result as the exit status.
 */
#include "framework/boot.h"

int main(int argc, char** argv) { return DinoMain(argc, argv); }
