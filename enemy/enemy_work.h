// The enemy object of task group 3.
// Stand-in: only the header and the script state; the enemy fields are added
// with the enemy framework.
#pragma once
#include <lua.hpp>

#include "framework/task.h"

struct EnemyWork {
  TaskObject task;
  lua_State* lua;  // the enemy's own AI state, closed by DeleteTask
};
