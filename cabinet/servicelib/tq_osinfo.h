// Base-board id text.
#pragma once

// out: at least 17 bytes. 0; -2 null; -1 link not ready or no board information.
int tqOsinfoGetBaseBoardId(char* out);
