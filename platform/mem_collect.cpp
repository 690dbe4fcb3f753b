// Our stand-in for the platform library: there is nothing to collect here.
#include "platform/mem_collect.h"

extern "C" int mem_collect(int) { return 0; }
