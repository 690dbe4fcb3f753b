// Basic value types of the rendering library.
#pragma once
#include <cstdint>

// Binary angle: only the low 16 bits count, 65536 units a full turn.
typedef int32_t zvAngle;

struct zvVec {
  float x, y, z;
};

struct zvVec4 {
  float x, y, z, w;
};

// (x, y, z, w), w last; identity (0, 0, 0, 1).
struct zvQuat {
  float x, y, z, w;
};

// 4x4, column-major, column vectors: element (row r, column c) at m[c*4 + r].
struct zvMatrix {
  float m[16];
};
