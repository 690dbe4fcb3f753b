// Turning shader variants into GL programs: the define block (preamble) put in
// front of the standard sources, the texture units and coordinate sets it
// hands out, and the run-time build that files each program into the sorted
// built region of the variant table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderlib/gl/zv_shader_table.h"

enum : int32_t {
  kZvPreambleSize = 2800,     // define lines, blanks, a newline as the last byte
  kZvPreambleDefineLines = 74,
  kZvShaderSamplerCount = 28,  // sampler locations, in unit order

  // Generic attribute locations bound before every link.
  kZvAttrLocWeight = 1,
  kZvAttrLocMtxIdx = 5,
  kZvAttrLocTangent = 6,
  kZvAttrLocBinormal = 7,

  // zvBuildShaderPrograms results.
  kZvBuildOk = 0,
  kZvBuildVertexFailed = -1,
  kZvBuildFragmentFailed = -2,
  kZvBuildLinkFailed = -3,
};

// Texture units of a profile: unit[i] for sampler i (kZvLocSamplers order:
// normal, base, decal 1-3, specular, shininess, dual paraboloid, environment
// mask, modulate, add, opacity, user 1-8, shadow, shadow 2, the six user
// samplers), -1 when absent; coord[i] the coordinate source of a present
// coordinate-using role (0 otherwise). Units count up from 0 in that order,
// sources are taken from fields 30 to 37 in the same order.
struct zvShaderUnits {
  int32_t unit[kZvShaderSamplerCount];
  int32_t coord[kZvShaderSamplerCount];
  int32_t count;  // units used
};
void zvAssignShaderUnits(zvShaderUnits* out, const zvShaderProfile* profile);

// Writes the define lines for the profile under the table's settings: form 0
// the preamble lines, non-zero the compiler-option form ("-DNAME=value ",
// ended by a NUL). Writes at most capacity bytes; returns the end of the
// written text, or null (logged) when it does not fit.
char* zvWriteShaderDefines(char* out, size_t capacity, const zvShaderProfile* profile, int32_t form);
// Fills the 2800-byte preamble (defines, blanks, '\n'; no NUL). False
// (logged) when the defines do not fit, which settings of more than three
// digits could cause.
bool zvMakeShaderPreamble(char* out, const zvShaderProfile* profile);

// Bytes of the build work buffer: both sources, each behind its preamble and
// followed by a NUL.
size_t zvEstimateShaderBuildWorkSize(size_t vertexSize, size_t fragmentSize);

// Builds every registered, unbuilt variant, first to last. Returns kZvBuildOk
// when none is left, else the failing step. A failure prints the info log
// with the variant's key, deletes the failed program and stops: variants
// built before stay built, the failing one stays first among the unbuilt.
// After a vertex or fragment failure the failing shader object stays alive
// for its log (the caller deletes it); after a link failure every object of
// the attempt is gone and the failure record holds 0.
int32_t zvBuildShaderPrograms(void* work, const char* vertexSource, size_t vertexSize,
                              const char* fragmentSource, size_t fragmentSize);

uint32_t zvGetErrorVertexShader();
uint32_t zvGetErrorFragmentShader();
uint32_t zvGetErrorShaderProgram();
const char* zvGetErrorVertexSource();    // null after a successful build
const char* zvGetErrorFragmentSource();

// registered - built; when positive, out gets the first unbuilt variant's profile.
int32_t zvGetNextShaderProfile(zvShaderProfile* out);
int32_t zvGetUnbuiltShaderCount();

struct zvShaderProgramIds {
  uint32_t kind;  // kZvShaderGlsl or kZvShaderArb
  uint32_t program;
  uint32_t arbVertex;
  uint32_t arbFragment;
};

// Files a built program under the profile's key: an unbuilt entry moves into
// the sorted built region; a built one has its old GL objects deleted and
// replaced; a new key is added first (a full table changes nothing). GLSL
// entries get their 57 locations. A profile out of range or an unknown kind
// is refused with a log line. The bound entry and the remembered key are
// cleared, since entries move.
void zvRegisterShaderProgram(const zvShaderProgramIds* ids, const zvShaderProfile* profile);
// Binds the generic attributes (tangent, binormal, matrix indices, weights).
void zvBindShaderAttributes(uint32_t program);
