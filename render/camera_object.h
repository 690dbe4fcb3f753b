// The camera task of task group 5.
// Stand-in: only the header and the script state; the camera record and its
// fields are added with the camera objects.
#pragma once
#include <lua.hpp>

#include "framework/task.h"

struct CameraObject {
  TaskObject task;
  lua_State* lua;  // script cameras' state, closed by DeleteTask
};
