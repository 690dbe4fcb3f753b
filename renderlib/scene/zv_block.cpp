/*
 * Latches the first refusal in the cursor's failed flag and prints its reason, cut to 159
 * characters.
 */
#include "renderlib/scene/zv_block.h"

#include <cstdarg>
#include <cstdio>

bool zvBlockRefuse(zvBlockCursor* c, const char* fmt, ...) {
  if (c->failed) return false;
  c->failed = true;
  char reason[160];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(reason, sizeof reason, fmt, ap);
  va_end(ap);
  printf("%s: %s\n", c->who, reason);
  return false;
}
