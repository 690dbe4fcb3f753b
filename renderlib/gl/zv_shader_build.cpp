// Turns registered shader variants into GL programs and files them in the shared table gZvShaders.
// For each unbuilt entry, its key is unpacked to a profile, the profile becomes a fixed-size block
// of define lines, and that block goes in front of both sources before compiling and linking. A
// linked program is filed by zvRegisterShaderProgram, which keeps the built entries sorted by key
// at the front of the table and the unbuilt ones behind them. The table must be set up first, and
// the GL calls need a current context.
#define GL_GLEXT_PROTOTYPES 1
#include "renderlib/gl/zv_shader_build.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "renderlib/scene/zv_gl.h"

namespace {

// Lines fronted by kProf carry table settings, the same for each variant; lines fronted by kOpt
// carry values worked out from one profile.
const char kProf[] = "ZVGLD_PROF_";
const char kOpt[] = "ZVGLD_OPT_";

// Settings lines: name, settings word, signed form.
struct SettingLine {
  const char* name;
  // Index into gZvShaders.settings.s, not the value itself.
  int32_t word;
  // Selects "% d", which puts a blank where a minus sign would go: 4 is written as ( 4) and -1 as
  // (-1).
  bool spaced;
};
const SettingLine kSettingLines[16] = {
    {"NORMALIZE_VTX_NORMAL", kZvSetNormalize, false},
    {"RESCALE_NORMAL", kZvSetRescaleNormal, false},
    {"VTX_SPECULAR", kZvSetVertexSpecular, false},
    {"MAX_PARALLEL_LIGHT", kZvSetMaxParallel, true},
    {"MAX_POINT_LIGHT", kZvSetMaxPoint, true},
    {"MAX_SPOT_LIGHT", kZvSetMaxSpot, true},
    {"LIGHT_AMBIENT", kZvSetLightAmbient, false},
    {"POINTLIGHT_DISTATTEN", kZvSetPointDistAtten, true},
    {"SPOTLIGHT_DISTATTEN", kZvSetSpotDistAtten, true},
    {"CALC_VTX_BINORMAL", kZvSetCalcBinormal, false},
    {"FOG_MODEL", kZvSetFogModel, true},
    {"DISTANCE_FOG", kZvSetDistanceFog, false},
    {"FRAG_FOG", kZvSetFragFog, false},
    {"MAX_USER_UNIFORM", kZvSetUserUniforms, false},
    {"HALF_FLOAT", kZvSetHalfFloat, false},
    {"NO_SCALE_ENVELOPE", kZvSetNoScaleEnvelope, false},
};

// Texture lines, one row per sampler in unit order: the unit line and the
// coordinate line (null for roles that take no coordinates).
struct TexLine {
  const char* unit;
  const char* coord;
};
// The row number is the sampler index used by SamplerPresent, zvShaderUnits and the sampler
// locations, so a row cannot move without changing those too.
const TexLine kTexLines[kZvShaderSamplerCount] = {
    {"TEX_NORMAL", "TEXCOORD_NORMAL"},  // with NORMALMAP_AXLY between the two
    {"TEX_BASE", "TEXCOORD_BASE"},
    {"TEX_DECAL", "TEXCOORD_DECAL"},
    {"TEX_DECAL2", "TEXCOORD_DECAL2"},
    {"TEX_DECAL3", "TEXCOORD_DECAL3"},
    {"TEX_SPECULAR", "TEXCOORD_SPECULAR"},
    {"TEX_SHININESS", "TEXCOORD_SHININESS"},
    {"TEX_DUALPARABOLOID", nullptr},
    {"TEX_ENVMASK", "TEXCOORD_ENVMASK"},
    {"TEX_MODULATE", "TEXCOORD_MODULATE"},
    {"TEX_ADD", "TEXCOORD_ADD"},
    {"TEX_OPACITY", "TEXCOORD_OPACITY"},
    {"TEX_USER1", "TEXCOORD_USER1"},
    {"TEX_USER2", "TEXCOORD_USER2"},
    {"TEX_USER3", "TEXCOORD_USER3"},
    {"TEX_USER4", "TEXCOORD_USER4"},
    {"TEX_USER5", "TEXCOORD_USER5"},
    {"TEX_USER6", "TEXCOORD_USER6"},
    {"TEX_USER7", "TEXCOORD_USER7"},
    {"TEX_USER8", "TEXCOORD_USER8"},
    {"TEX_SHADOW", nullptr},
    {"TEX_SHADOW2", nullptr},
    {"TEX_SAMPLER2D1", nullptr},
    {"TEX_SAMPLER2D2", nullptr},
    {"TEX_SAMPLER3D1", nullptr},
    {"TEX_SAMPLER3D2", nullptr},
    {"TEX_SAMPLERCUBE1", nullptr},
    {"TEX_SAMPLERCUBE2", nullptr},
};

// Samplers 0 to 19 that read texture coordinates (the dual paraboloid map
// reads a reflected direction, shadows and user samplers their own).
bool TakesCoords(int32_t sampler) { return sampler < 20 && sampler != 7; }

// Maps a sampler index to the profile field that switches it on. The three decals share one count:
// with a count of 2, samplers 2 and 3 pass (2 >= 1, 2 >= 2) and sampler 4 does not (2 >= 3).
// Indices 5 to 19 and 22 to 27 rely on their profile fields being consecutive and in sampler
// order.
bool SamplerPresent(const zvShaderProfile* p, int32_t i) {
  const int32_t* f = p->f;
  if (i == 0) return f[kZvProfNormalMap] != 0;
  if (i == 1) return f[kZvProfBase] != 0;
  if (i <= 4) return f[kZvProfDecals] >= i - 1;
  if (i <= 19) return f[kZvProfSpecularMap + (i - 5)] != 0;
  if (i == 20) return zvProfileShadowMaps(p) >= 1;
  if (i == 21) return zvProfileShadowMaps(p) == 2;
  return f[kZvProfSampler2D1 + (i - 22)] != 0;
}

// Bounded appender: remembers when the text no longer fits.
struct Writer {
  char* at;
  char* end;
  // Once set it stays set and later lines are dropped, so a short line can never follow one that
  // was cut off.
  bool full;
  // Form 0 writes a preamble line such as "#define ZVGLD_OPT_TEX_BASE ( 1)"; other forms write
  // "-DZVGLD_OPT_TEX_BASE=1 " and ignore spaced.
  void Line(const char* prefix, const char* name, bool spaced, int32_t value, int32_t form) {
    if (full) return;
    size_t room = static_cast<size_t>(end - at);
    int n = form == 0 ? snprintf(at, room, spaced ? "%s %s%s (% d)\n" : "%s %s%s (%d)\n",
                                 "#define", prefix, name, value)
                      : snprintf(at, room, "%s%s%s=%d ", "-D", prefix, name, value);
    // snprintf returns the length it wanted without the NUL, so a result equal to room already
    // means the last character was lost.
    if (n < 0 || static_cast<size_t>(n) >= room) {
      full = true;
      return;
    }
    at += n;
  }
};

char gInfoLog[8192];

// Uses one static buffer, so calls must not overlap. The first byte is cleared beforehand so that
// a driver that writes nothing prints an empty log, and a log longer than the buffer is cut.
void PrintInfoLog(const char* what, const zvShaderKey& key, uint32_t object, bool program) {
  GLsizei length = 0;
  gInfoLog[0] = 0;
  if (program)
    zvGL.getProgramInfoLog(object, sizeof(gInfoLog), &length, gInfoLog);
  else
    zvGL.getShaderInfoLog(object, sizeof(gInfoLog), &length, gInfoLog);
  gInfoLog[sizeof(gInfoLog) - 1] = 0;
  printf("zvBuildShaderPrograms: %s failed for variant %08x %08x %08x %08x:\n%s\n", what, key.w[3],
         key.w[2], key.w[1], key.w[0], gInfoLog);
}

// The program must already be linked. GL gives -1 for a uniform the program does not use and
// ignores uploads to -1, which is why the upload code does not test locations.
void SetEntryLocations(zvShaderEntry* e) {
  for (int32_t i = 0; i < kZvShaderLocationCount; i++)
    e->loc[i] = zvGL.getUniformLocation(e->program, kZvShaderLocationNames[i]);
}

// Zero means no object. The names are cleared afterwards so that a second call on the entry
// deletes nothing.
void DeleteEntryObjects(zvShaderEntry* e) {
  if (e->program) zvGL.deleteProgram(e->program);
  if (e->arbVertex) zvGL.deleteProgramsARB(1, &e->arbVertex);
  if (e->arbFragment) zvGL.deleteProgramsARB(1, &e->arbFragment);
  e->program = e->arbVertex = e->arbFragment = 0;
}

}  // namespace

// Hands out units and coordinate sources with two separate counters. With normal, base, dual
// paraboloid and add maps present, the units are 0, 1, 2 and 3, while the sources come from the
// first, second and third slots for normal, base and add; the dual paraboloid map uses up a unit
// but no slot.
void zvAssignShaderUnits(zvShaderUnits* out, const zvShaderProfile* profile) {
  int32_t unit = 0, source = 0;
  for (int32_t i = 0; i < kZvShaderSamplerCount; i++) {
    out->unit[i] = -1;
    out->coord[i] = 0;
    if (!SamplerPresent(profile, i)) continue;
    out->unit[i] = unit++;
    if (TakesCoords(i)) {
      // The derivation fills at most eight slots; roles past them read set 0.
      out->coord[i] = source < kZvTexCoordSlots ? profile->f[kZvProfTexCoord0 + source] : 0;
      source++;
    }
  }
  out->count = unit;
}

// The line count does not depend on the profile: 16 settings, 7 lighting options, 28 units, 1
// NORMALMAP_AXLY, 19 coordinate lines and 3 closing lines make 74. Absent textures are written
// too, with unit -1, so each name is defined in each variant.
char* zvWriteShaderDefines(char* out, size_t capacity, const zvShaderProfile* profile, int32_t form) {
  const int32_t* s = gZvShaders.settings.s;
  const int32_t* f = profile->f;
  Writer w = {out, out + capacity, false};
  if (form != 0) {
    int n = snprintf(out, capacity, "%s%s ", "-D", "ZVGLD_PRECOMPILE_BY_CGC");
    if (n < 0 || static_cast<size_t>(n) >= capacity) w.full = true;
    else w.at += n;
  }
  for (const SettingLine& l : kSettingLines) w.Line(kProf, l.name, l.spaced, s[l.word], form);
  w.Line(kOpt, "LIGHTING", false, f[kZvProfLighting], form);
  w.Line(kOpt, "SPECULAR", false, f[kZvProfSpecular], form);
  w.Line(kOpt, "TWOSIDED_LIGHTING", false, f[kZvProfTwoSided], form);
  // Any non-zero normal map value turns on tangent space; the value 2 also sets NORMALMAP_AXLY
  // below.
  w.Line(kOpt, "TANGENT_SPACE", false, f[kZvProfNormalMap] != 0 ? 1 : 0, form);
  w.Line(kOpt, "FRAG_LIGHTING", false, f[kZvProfFragParallel] >= 1 || f[kZvProfFragPoint] > 0, form);
  w.Line(kOpt, "NUM_FRAG_PARALLEL_LIGHT", true, f[kZvProfFragParallel], form);
  w.Line(kOpt, "NUM_FRAG_POINT_LIGHT", true, f[kZvProfFragPoint], form);
  zvShaderUnits units;
  // zv_shader_select.cpp calls the same function when it sets the sampler uniforms, so the units
  // compiled in and the units uploaded agree.
  zvAssignShaderUnits(&units, profile);
  for (int32_t i = 0; i < kZvShaderSamplerCount; i++) {
    w.Line(kOpt, kTexLines[i].unit, true, units.unit[i], form);
    if (i == 0) w.Line(kOpt, "NORMALMAP_AXLY", true, f[kZvProfNormalMap] == 2 ? 1 : 0, form);
    if (kTexLines[i].coord) w.Line(kOpt, kTexLines[i].coord, true, units.coord[i], form);
  }
  w.Line("", "ZVGLD_USER_PROFILE", true, f[kZvProfUserMaterial], form);
  w.Line("", "ZVGLD_USER_PROFILE_DRAWOBJ", true, f[kZvProfUserDraw], form);
  w.Line(kOpt, "VERTEX_BLEND", true, f[kZvProfVertexBlend], form);
  if (w.full) {
    printf("zvWriteShaderDefines: defines do not fit in %zu bytes\n", capacity);
    return nullptr;
  }
  return w.at;
}

// Pads to a fixed length so that the source behind the preamble stays at one offset and can be
// shared by all variants of a build.
bool zvMakeShaderPreamble(char* out, const zvShaderProfile* profile) {
  // One byte stays for the closing newline.
  char* end = zvWriteShaderDefines(out, kZvPreambleSize, profile, 0);
  if (!end || end - out > kZvPreambleSize - 1) {
    printf("zvMakeShaderPreamble: define text longer than %d bytes\n", kZvPreambleSize - 1);
    return false;
  }
  // The blanks also overwrite the NUL left by snprintf; otherwise GL would take the text as ending
  // before the shader source.
  memset(end, ' ', static_cast<size_t>(out + kZvPreambleSize - 1 - end));
  out[kZvPreambleSize - 1] = '\n';
  return true;
}

// Sources of 1000 and 500 bytes need 1000 + 500 + 5600 + 2 = 7102 bytes.
size_t zvEstimateShaderBuildWorkSize(size_t vertexSize, size_t fragmentSize) {
  return vertexSize + fragmentSize + 2 * kZvPreambleSize + 2;
}

int32_t zvBuildShaderPrograms(void* work, const char* vertexSource, size_t vertexSize,
                              const char* fragmentSource, size_t fragmentSize) {
  zvShaderTable& t = gZvShaders;
  char* vertexText = static_cast<char*>(work);
  // Both sources are copied once, behind room for the preamble; the loop below rewrites only the
  // first 2800 bytes of each text.
  memcpy(vertexText + kZvPreambleSize, vertexSource, vertexSize);
  vertexText[kZvPreambleSize + vertexSize] = 0;
  char* fragmentText = vertexText + kZvPreambleSize + vertexSize + 1;
  memcpy(fragmentText + kZvPreambleSize, fragmentSource, fragmentSize);
  fragmentText[kZvPreambleSize + fragmentSize] = 0;
  t.errorVertexShader = t.errorFragmentShader = t.errorProgram = 0;
  t.buildVertexText = vertexText;
  t.buildFragmentText = fragmentText;

  // Ends because each successful pass raises t.built through zvRegisterShaderProgram, and each
  // failure returns.
  while (t.registered > t.built) {
    const zvShaderKey key = t.entries[t.built].key;
    zvShaderProfile profile;
    zvUnpackShaderKey(&profile, &key);
    if (!zvMakeShaderPreamble(vertexText, &profile)) return kZvBuildVertexFailed;
    memcpy(fragmentText, vertexText, kZvPreambleSize);

    GLuint program = zvGL.createProgram();
    GLint status = 0;
    GLuint vs = zvGL.createShader(GL_VERTEX_SHADER);
    // With null lengths GL reads up to the NUL, which is why each text was terminated above.
    zvGL.shaderSource(vs, 1, &vertexText, nullptr);
    zvGL.compileShader(vs);
    zvGL.getShaderiv(vs, GL_COMPILE_STATUS, &status);
    if (!status) {
      PrintInfoLog("vertex shader", key, vs, false);
      // The failed shader was never attached, so deleting the program leaves it alive for the
      // caller.
      zvGL.deleteProgram(program);
      t.errorVertexShader = vs;
      return kZvBuildVertexFailed;
    }
    zvGL.attachShader(program, vs);
    // Only flags the shader: it lives on while attached and goes away with the program.
    zvGL.deleteShader(vs);

    GLuint fs = zvGL.createShader(GL_FRAGMENT_SHADER);
    zvGL.shaderSource(fs, 1, &fragmentText, nullptr);
    zvGL.compileShader(fs);
    zvGL.getShaderiv(fs, GL_COMPILE_STATUS, &status);
    if (!status) {
      PrintInfoLog("fragment shader", key, fs, false);
      zvGL.deleteProgram(program);  // takes the vertex shader with it
      t.errorFragmentShader = fs;
      return kZvBuildFragmentFailed;
    }
    zvGL.attachShader(program, fs);
    zvGL.deleteShader(fs);

    // Attribute bindings take effect at the next link, so this has to come before linkProgram.
    zvBindShaderAttributes(program);
    zvGL.linkProgram(program);
    zvGL.getProgramiv(program, GL_LINK_STATUS, &status);
    if (!status) {
      PrintInfoLog("link", key, program, true);
      zvGL.deleteProgram(program);  // and both shaders, flagged for deletion
      return kZvBuildLinkFailed;
    }

    zvShaderProgramIds ids = {kZvShaderGlsl, program, 0, 0};
    // Registration returns nothing, so a raised built count is the sign that the program was
    // filed.
    int32_t before = t.built;
    zvRegisterShaderProgram(&ids, &profile);
    if (t.built == before) {  // cannot happen for a key taken from the table
      zvGL.deleteProgram(program);
      return kZvBuildLinkFailed;
    }
  }
  t.buildVertexText = t.buildFragmentText = nullptr;
  return kZvBuildOk;
}

uint32_t zvGetErrorVertexShader() { return gZvShaders.errorVertexShader; }
uint32_t zvGetErrorFragmentShader() { return gZvShaders.errorFragmentShader; }
uint32_t zvGetErrorShaderProgram() { return gZvShaders.errorProgram; }
// This and the fragment text point into the caller's work buffer, preamble included, so after a
// failure the buffer must outlive their use.
const char* zvGetErrorVertexSource() { return gZvShaders.buildVertexText; }
const char* zvGetErrorFragmentSource() { return gZvShaders.buildFragmentText; }

int32_t zvGetNextShaderProfile(zvShaderProfile* out) {
  int32_t n = gZvShaders.registered - gZvShaders.built;
  if (n > 0) zvUnpackShaderKey(out, &gZvShaders.entries[gZvShaders.built].key);
  return n;
}

int32_t zvGetUnbuiltShaderCount() { return gZvShaders.registered - gZvShaders.built; }

void zvRegisterShaderProgram(const zvShaderProgramIds* ids, const zvShaderProfile* profile) {
  zvShaderTable& t = gZvShaders;
  if (ids->kind != kZvShaderGlsl && ids->kind != kZvShaderArb) {
    printf("zvRegisterShaderProgram: unknown program kind %u\n", ids->kind);
    return;
  }
  if (!zvCheckShaderProfile(profile, "zvRegisterShaderProgram")) return;
  zvShaderKey key;
  zvCalcShaderKey(&key, profile);

  int32_t index = -1;
  // Unbuilt entries are searched first; during a build the match is the very first one looked at.
  for (int32_t i = t.built; i < t.registered && index < 0; i++)
    if (zvShaderKeysEqual(t.entries[i].key, key)) index = i;
  for (int32_t i = 0; i < t.built && index < 0; i++)
    if (zvShaderKeysEqual(t.entries[i].key, key)) index = i;
  if (index < 0) index = zvFindOrAddShaderVariant(&key);
  if (index < 0) return;

  // Entries move below; nothing may keep pointing at one.
  t.bound = nullptr;
  // A key left here would make zvBindMaterialShader return early on the null bound entry, without
  // binding the new program.
  memset(&t.rememberedKey, 0xFF, sizeof(t.rememberedKey));

  zvShaderEntry* e;
  if (index >= t.built) {
    // The first unbuilt entry takes the place of the one being built, which
    // then goes into the sorted built region.
    t.entries[index] = t.entries[t.built];
    int32_t j = t.built;
    // Insertion step: with built keys 10, 20, 30 and new key 25, 30 moves up one place and 25
    // takes its slot. keys and entries must move together, since zvFindBuiltShader searches keys
    // and uses the index on entries.
    while (j > 0 && zvCompareShaderKeys(t.keys[j - 1], key) >= 0) {
      t.entries[j] = t.entries[j - 1];
      t.keys[j] = t.keys[j - 1];
      j--;
    }
    t.keys[j] = key;
    e = &t.entries[j];
    memset(e, 0, sizeof(*e));
    e->key = key;
    t.built++;
  } else {
    e = &t.entries[index];
    // The key is unchanged, so the entry keeps its place and only its GL objects are swapped.
    DeleteEntryObjects(e);
  }

  e->kind = ids->kind;
  // ARB entries keep these -1 values; GLSL entries have them overwritten by SetEntryLocations.
  for (int32_t& loc : e->loc) loc = -1;
  if (ids->kind == kZvShaderArb) {
    e->program = 0;
    e->arbVertex = ids->arbVertex;
    e->arbFragment = ids->arbFragment;
  } else {
    e->program = ids->program;
    e->arbVertex = e->arbFragment = 0;
    SetEntryLocations(e);
  }
}

void zvBindShaderAttributes(uint32_t program) {
  zvGL.bindAttribLocation(program, kZvAttrLocTangent, "zvglaTangent");
  zvGL.bindAttribLocation(program, kZvAttrLocBinormal, "zvglaBinormal");
  zvGL.bindAttribLocation(program, kZvAttrLocMtxIdx, "zvglaMtxIdx");
  zvGL.bindAttribLocation(program, kZvAttrLocWeight, "zvglaWeight");
}
