// A counting GL table for the drawing tests: every drawing entry of zvGL is
// wrapped so that it counts its calls (per entry and in total) and then runs
// the real GL, so counts and GL state can be checked together.
#pragma once
#include <map>
#include <string>

#include "renderlib/scene/zv_gl.h"

struct GlCallCounts {
  int total = 0;
  std::map<std::string, int> byName;
  int operator[](const char* name) const {
    auto it = byName.find(name);
    return it == byName.end() ? 0 : it->second;
  }
  void Clear() {
    total = 0;
    byName.clear();
  }
};

inline GlCallCounts& GlCounts() {
  static GlCallCounts counts;
  return counts;
}

inline zvGLTable& GlRealTable() {
  static zvGLTable real;
  return real;
}

template <auto Member>
struct GlCounted;

template <class R, class... A, R (*zvGLTable::*Member)(A...)>
struct GlCounted<Member> {
  static const char* name;
  static R Call(A... a) {
    GlCounts().total++;
    GlCounts().byName[name]++;
    return (GlRealTable().*Member)(a...);
  }
};
template <class R, class... A, R (*zvGLTable::*Member)(A...)>
const char* GlCounted<Member>::name = "";

// Installs the counters over the real GL; zvGLUseDefaults removes them.
inline void InstallCountingGl() {
  zvGLUseDefaults();
  GlRealTable() = zvGL;
  GlCounts().Clear();
#define GL_COUNT_ENTRY(result, member, function, params)  \
  GlCounted<&zvGLTable::member>::name = #member;          \
  zvGL.member = GlCounted<&zvGLTable::member>::Call;
  GL_COUNT_ENTRY(void, bindBuffer, glBindBuffer, ())
  GL_COUNT_ENTRY(void, mapBuffer, glMapBuffer, ())
  GL_COUNT_ENTRY(void, unmapBuffer, glUnmapBuffer, ())
  GL_COUNT_ENTRY(void, getFloatv, glGetFloatv, ())
  GL_COUNT_ENTRY(void, matrixMode, glMatrixMode, ())
  GL_COUNT_ENTRY(void, loadMatrixf, glLoadMatrixf, ())
  GL_COUNT_ENTRY(void, enable, glEnable, ())
  GL_COUNT_ENTRY(void, disable, glDisable, ())
  GL_COUNT_ENTRY(void, fogf, glFogf, ())
  GL_COUNT_ENTRY(void, fogfv, glFogfv, ())
  GL_COUNT_ENTRY(void, fogi, glFogi, ())
  ZV_GL_DRAW_ENTRIES(GL_COUNT_ENTRY)
#undef GL_COUNT_ENTRY
}
