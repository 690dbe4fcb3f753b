// Hardware monitor: its sensors are not read; start and stop only.
#pragma once

int tqHmInit();
void tqHmExit();
