// The platform's memory-collect library: returns the amount it collected.
#pragma once

extern "C" int mem_collect(int amount);
