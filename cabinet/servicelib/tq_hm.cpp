/*
 * Start reports success without touching any hardware, and stop releases nothing.
 */
#include "cabinet/servicelib/tq_hm.h"

int tqHmInit() { return 0; }
void tqHmExit() {}
