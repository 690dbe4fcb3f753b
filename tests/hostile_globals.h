// Metatables a script may set on its globals, for the tests of the
// program's own reads of a script's state: each chunk goes at the end of a
// data or AI script, after the values the program reads.
#pragma once

struct HostileGlobals {
  const char* what;
  const char* chunk;
  const char* says;  // what a script's own read of a missing global is stopped with
};

// "strict globals": reading a global that was never set raises.
#define DINO_RAISING_INDEX "function(_, k) error('undefined global ' .. tostring(k), 2) end"

const HostileGlobals kHostileGlobals[] = {
    {"an __index that raises", "setmetatable(_G, { __index = " DINO_RAISING_INDEX " })\n", "undefined global"},
    {"an __index that loops", "setmetatable(_G, { __index = function() while true do end end })\n", "ran past"},
    {"an __index that allocates",
     "setmetatable(_G, { __index = function()\n"
     "  local t = {}\n"
     "  while true do t[#t + 1] = string.rep('x', 65536) .. #t end\n"
     "end })\n",
     "MB of memory"},
    {"a __newindex that raises as well",
     "setmetatable(_G, { __index = " DINO_RAISING_INDEX
     ", __newindex = function(_, k) error('read-only global ' .. tostring(k), 2) end })\n",
     "undefined global"},
};

#undef DINO_RAISING_INDEX
