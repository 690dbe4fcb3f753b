// Shared pieces of the shader tests: the game's shader settings, a table
// buffer that lives as long as the test, and small material builders.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "renderlib/gl/zv_shader_select.h"
#include "renderlib/gl/zv_shader_table.h"
#include "renderlib/gl/zv_view.h"

inline zvShaderSettings GameShaderSettings() {
  zvShaderSettings s;
  zvInitShaderSettings(&s);
  s.s[kZvSetNormalize] = 1;
  s.s[kZvSetMaxParallel] = 2;
  s.s[kZvSetFogModel] = 1;
  s.s[kZvSetDistanceFog] = 1;
  s.s[kZvSetFragFog] = 1;
  return s;
}

// A table of the given capacity in a buffer owned by the holder. The
// library's table is put back as it was when the holder goes, so that a later
// test in the same process (the render's own table, set up once) never
// reaches the freed buffer.
struct ShaderTableHolder {
  std::vector<unsigned char> buffer;
  zvShaderTable saved{};
  bool replaced = false;
  ShaderTableHolder() = default;
  ShaderTableHolder(const ShaderTableHolder&) = delete;
  ShaderTableHolder& operator=(const ShaderTableHolder&) = delete;
  ~ShaderTableHolder() {
    if (!replaced) return;
    gZvShaders = saved;
    // What was bound meanwhile came from this holder's table.
    gZvShaders.bound = nullptr;
    memset(&gZvShaders.rememberedKey, 0xFF, sizeof gZvShaders.rememberedKey);
  }
  void Init(int32_t capacity, const zvShaderSettings& s = GameShaderSettings()) {
    // Without a started library (no context) the derivation would see no
    // texture units: give it the count the cabinet's GL reports.
    if (zvView.caps.textureUnits == 0) zvView.caps.textureUnits = 16;
    if (!replaced) saved = gZvShaders;
    replaced = true;
    buffer.assign(zvEstimateShaderTableSize(capacity) + 1, 0);
    zvInitShaderTable(&s, buffer.data(), capacity);
  }
};

// A kind-2 material with the given records; colour and blend blocks inside.
struct Material2 {
  zvColorBlock color{};
  zvBlendState blend{};
  std::vector<zvTexEntry2> textures;
  zvMaterialKind2 record{};
  zvMaterial entry{};
  Material2(std::initializer_list<zvTexEntry2> t, uint32_t renderFlags = 0) : textures(t) {
    record.renderFlags = renderFlags;
    record.color = &color;
    record.blend = &blend;
    record.texCount = static_cast<int32_t>(textures.size());
    record.textures = textures.data();
    for (const zvTexEntry2& e : textures) record.roleSet |= e.role & kZvRoleAll;
    entry.kind = 2;
    entry.record = &record;
  }
  Material2(const Material2&) = delete;
};

inline zvTexEntry2 Tex2(uint32_t role, int32_t source = 0, float factor = 1.0f) {
  zvTexEntry2 t{};
  t.role = role;
  t.coordSource = static_cast<uint32_t>(source);
  t.envFactor = factor;
  return t;
}

// The draw context of a mesh at material index `index`, the first of its draw.
inline zvDrawContext MeshContext(const zvMaterial* material, uint32_t mode, int32_t index = 0) {
  zvDrawContext c{};
  c.material = index;
  c.prevMaterial = -1;
  c.vertexList = 0;
  c.prevVertexList = -1;
  c.materialEntry = material;
  c.mode = mode;
  return c;
}

// Captures what the code under test prints to standard output.
struct StdoutCapture {
  void Start() { testing::internal::CaptureStdout(); }
  std::string Stop() { return testing::internal::GetCapturedStdout(); }
};
