// Metatables a script may set on its globals, for the tests of the
// program's own reads of a script's state: each chunk goes at the end of a
// data or AI script, after the values the program reads.
#pragma once

struct HostileGlobals {
  const char* what;
  const char* chunk;
  // What a script's own read of a missing global is stopped with. These
  // tests are about the program's reads running no script code, so where
  // two bounds can stop the script either one's words will do.
  const char* says;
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
     // The memory bound on a quick machine; the call's time bound where the
     // collections past 64 MB take longer than a second (a loaded machine,
     // the sanitizer build's checking allocator).
     "ran past "},
    {"a __newindex that raises as well",
     "setmetatable(_G, { __index = " DINO_RAISING_INDEX
     ", __newindex = function(_, k) error('read-only global ' .. tostring(k), 2) end })\n",
     "undefined global"},
};

#undef DINO_RAISING_INDEX
