// Standard vertex shader of every variant. The library puts a block of
// ZVGLD_ defines in front of this text (no version line: the defines come
// first): the library settings as ZVGLD_PROF_*, the variant's features as
// ZVGLD_OPT_*, with the texture unit (-1 = absent) and the coordinate source
// of every texture role.
//
// Coordinate sources: 0-3 a coordinate set, -1 sphere-mapped from the eye
// reflection, other values the eye-space position (projected textures); each
// goes through its unit's texture matrix, which the material set-up loads.
// Lights: GL lights 0 to P-1 are the parallel ones, then the point and the
// spot lights. The first ZVGLD_OPT_NUM_FRAG_PARALLEL_LIGHT parallel lights
// and the first ZVGLD_OPT_NUM_FRAG_POINT_LIGHT point lights are evaluated per
// fragment, the others here.

#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_FRAG_LIGHTING
#define ZV_FRAG_PARALLEL ZVGLD_OPT_NUM_FRAG_PARALLEL_LIGHT
#define ZV_FRAG_POINT ZVGLD_OPT_NUM_FRAG_POINT_LIGHT
#else
#define ZV_FRAG_PARALLEL 0
#define ZV_FRAG_POINT 0
#endif
#define ZV_EYE_VARYINGS (ZVGLD_OPT_FRAG_LIGHTING || ZVGLD_PROF_FRAG_FOG || ZVGLD_OPT_TEX_DUALPARABOLOID >= 0 || ZVGLD_OPT_TEX_SAMPLER3D1 >= 0 || ZVGLD_OPT_TEX_SAMPLER3D2 >= 0 || ZVGLD_OPT_TEX_SAMPLERCUBE1 >= 0 || ZVGLD_OPT_TEX_SAMPLERCUBE2 >= 0)

// --- Attributes and palette ---------------------------------------------
#if ZVGLD_OPT_VERTEX_BLEND > 0
attribute vec4 zvglaWeight;   // n - 1 weights, the last one makes the sum 1
attribute vec4 zvglaMtxIdx;   // palette slots
uniform mat4 zvgluPositionMatrix[16];
uniform mat3 zvgluNormalMatrix[16];
#endif
#if ZVGLD_OPT_TANGENT_SPACE
attribute vec3 zvglaTangent;
#if !ZVGLD_PROF_CALC_VTX_BINORMAL
attribute vec3 zvglaBinormal;
#endif
#endif

// --- Light values ---------------------------------------------------------
uniform int zvgluNumParallelLight;
uniform int zvgluNumPointLight;
uniform int zvgluNumSpotLight;
#if ZVGLD_PROF_MAX_POINT_LIGHT > 0
uniform float zvgluPointLightFallOffEnd[ZVGLD_PROF_MAX_POINT_LIGHT];
uniform float zvgluPointLightFallOffScale[ZVGLD_PROF_MAX_POINT_LIGHT];
#endif
#if ZVGLD_PROF_MAX_SPOT_LIGHT > 0
uniform float zvgluSpotLightFallOffEnd[ZVGLD_PROF_MAX_SPOT_LIGHT];
uniform float zvgluSpotLightFallOffScale[ZVGLD_PROF_MAX_SPOT_LIGHT];
uniform float zvgluSpotLightAngleScale[ZVGLD_PROF_MAX_SPOT_LIGHT];
#endif

// --- Varyings (the fragment shader declares the same) ---------------------
varying vec4 zvvColor;      // vertex-lit colour, or the vertex colour when unlit
varying vec3 zvvSpecular;   // vertex-lit specular, added after texturing
#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_FRAG_LIGHTING
varying vec4 zvvVertexColor;  // scales the ambient and diffuse terms of the lights there
#endif
#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_TWOSIDED_LIGHTING
varying vec4 zvvBackColor;
varying vec3 zvvBackSpecular;
#endif
#if ZV_EYE_VARYINGS
varying vec3 zvvEyePos;
varying vec3 zvvNormal;
#endif
#if ZVGLD_OPT_TANGENT_SPACE
varying vec3 zvvTangent;
varying vec3 zvvBinormal;
#endif
#if !ZVGLD_PROF_FRAG_FOG
varying float zvvFog;
#endif
#if ZVGLD_OPT_TEX_NORMAL >= 0
varying vec4 zvvTexNormal;
#endif
#if ZVGLD_OPT_TEX_BASE >= 0
varying vec4 zvvTexBase;
#endif
#if ZVGLD_OPT_TEX_DECAL >= 0
varying vec4 zvvTexDecal;
#endif
#if ZVGLD_OPT_TEX_DECAL2 >= 0
varying vec4 zvvTexDecal2;
#endif
#if ZVGLD_OPT_TEX_DECAL3 >= 0
varying vec4 zvvTexDecal3;
#endif
#if ZVGLD_OPT_TEX_SPECULAR >= 0
varying vec4 zvvTexSpecular;
#endif
#if ZVGLD_OPT_TEX_SHININESS >= 0
varying vec4 zvvTexShininess;
#endif
#if ZVGLD_OPT_TEX_ENVMASK >= 0
varying vec4 zvvTexEnvMask;
#endif
#if ZVGLD_OPT_TEX_MODULATE >= 0
varying vec4 zvvTexModulate;
#endif
#if ZVGLD_OPT_TEX_ADD >= 0
varying vec4 zvvTexAdd;
#endif
#if ZVGLD_OPT_TEX_OPACITY >= 0
varying vec4 zvvTexOpacity;
#endif
#if ZVGLD_OPT_TEX_USER1 >= 0
varying vec4 zvvTexUser1;
#endif
#if ZVGLD_OPT_TEX_USER2 >= 0
varying vec4 zvvTexUser2;
#endif
#if ZVGLD_OPT_TEX_USER3 >= 0
varying vec4 zvvTexUser3;
#endif
#if ZVGLD_OPT_TEX_USER4 >= 0
varying vec4 zvvTexUser4;
#endif
#if ZVGLD_OPT_TEX_USER5 >= 0
varying vec4 zvvTexUser5;
#endif
#if ZVGLD_OPT_TEX_USER6 >= 0
varying vec4 zvvTexUser6;
#endif
#if ZVGLD_OPT_TEX_USER7 >= 0
varying vec4 zvvTexUser7;
#endif
#if ZVGLD_OPT_TEX_USER8 >= 0
varying vec4 zvvTexUser8;
#endif
#if ZVGLD_OPT_TEX_SHADOW >= 0
varying vec4 zvvTexShadow;
#endif
#if ZVGLD_OPT_TEX_SHADOW2 >= 0
varying vec4 zvvTexShadow2;
#endif
#if ZVGLD_OPT_TEX_SAMPLER2D1 >= 0 || ZVGLD_OPT_TEX_SAMPLER2D2 >= 0
varying vec4 zvvTexUserSampler;
#endif

// --- Helpers --------------------------------------------------------------
vec3 zvEye;      // eye-space position
vec3 zvN;        // eye-space normal
vec2 zvSphere;   // sphere-map coordinates

// Texture matrices exist for the first gl_MaxTextureCoords units only.
mat4 zvTexMatrix(int unit) {
  if (unit < gl_MaxTextureCoords) return gl_TextureMatrix[unit];
  return mat4(1.0);
}

vec4 zvTexGen(int source, int unit) {
  vec4 t;
  if (source == 0) t = gl_MultiTexCoord0;
  else if (source == 1) t = gl_MultiTexCoord1;
  else if (source == 2) t = gl_MultiTexCoord2;
  else if (source == 3) t = gl_MultiTexCoord3;
  else if (source == -1) t = vec4(zvSphere, 0.0, 1.0);
  else t = vec4(zvEye, 1.0);
  return zvTexMatrix(unit) * t;
}

#if ZVGLD_OPT_LIGHTING
float zvShininess() { return gl_FrontMaterial.shininess; }

// Adds one GL light's ambient, diffuse and specular terms for normal n,
// light direction l (unit, towards the light) and attenuation a.
void zvLightTerm(int gl, vec3 n, vec3 l, float a, inout vec3 ambient, inout vec3 diffuse,
                 inout vec3 specular) {
  float nl = max(dot(n, l), 0.0);
  diffuse += a * nl * gl_LightSource[gl].diffuse.rgb;
#if ZVGLD_PROF_LIGHT_AMBIENT
  ambient += a * gl_LightSource[gl].ambient.rgb;
#endif
#if ZVGLD_OPT_SPECULAR
  if (nl > 0.0) {
    vec3 h = normalize(l - normalize(zvEye));
    specular += a * pow(max(dot(n, h), 0.0), zvShininess()) * gl_LightSource[gl].specular.rgb;
  }
#endif
}

// Vertex-evaluated lights for normal n: the lights the fragment shader
// leaves to this stage, with the material's emission and ambient terms.
void zvVertexLights(vec3 n, out vec4 color, out vec3 specular) {
  vec3 ambient = gl_LightModel.ambient.rgb;
  vec3 diffuse = vec3(0.0);
  specular = vec3(0.0);
  for (int i = 0; i < ZVGLD_PROF_MAX_PARALLEL_LIGHT; i++) {
    if (i >= zvgluNumParallelLight) break;
    if (i < ZV_FRAG_PARALLEL) continue;
    zvLightTerm(i, n, normalize(gl_LightSource[i].position.xyz), 1.0, ambient, diffuse, specular);
  }
#if ZVGLD_PROF_MAX_POINT_LIGHT > 0
  for (int i = 0; i < ZVGLD_PROF_MAX_POINT_LIGHT; i++) {
    if (i >= zvgluNumPointLight) break;
    if (i < ZV_FRAG_POINT) continue;
    int gl = zvgluNumParallelLight + i;
    vec3 d = gl_LightSource[gl].position.xyz - zvEye;
    float a = 1.0;
#if ZVGLD_PROF_POINTLIGHT_DISTATTEN
    a = clamp((zvgluPointLightFallOffEnd[i] - length(d)) * zvgluPointLightFallOffScale[i], 0.0, 1.0);
#endif
    zvLightTerm(gl, n, normalize(d), a, ambient, diffuse, specular);
  }
#endif
#if ZVGLD_PROF_MAX_SPOT_LIGHT > 0
  for (int i = 0; i < ZVGLD_PROF_MAX_SPOT_LIGHT; i++) {
    if (i >= zvgluNumSpotLight) break;
    int gl = zvgluNumParallelLight + zvgluNumPointLight + i;
    vec3 d = gl_LightSource[gl].position.xyz - zvEye;
    vec3 l = normalize(d);
    float cone = dot(-l, normalize(gl_LightSource[gl].spotDirection));
    float a = clamp((cone - gl_LightSource[gl].spotCosCutoff) * zvgluSpotLightAngleScale[i], 0.0, 1.0);
#if ZVGLD_PROF_SPOTLIGHT_DISTATTEN
    a *= clamp((zvgluSpotLightFallOffEnd[i] - length(d)) * zvgluSpotLightFallOffScale[i], 0.0, 1.0);
#endif
    zvLightTerm(gl, n, l, a, ambient, diffuse, specular);
  }
#endif
  // GL gives a shader the material without the colour-material tracking
  // of the vertex colours, so they are applied here. The material set-up
  // leaves the current colour white, so lists without colours keep the
  // material's own; with the ambient-and-diffuse tracking the tracked
  // material is white and the vertex colour takes its place.
  color.rgb = gl_FrontMaterial.emission.rgb +
              (ambient * gl_FrontMaterial.ambient.rgb + diffuse * gl_FrontMaterial.diffuse.rgb) * gl_Color.rgb;
  color.a = gl_FrontMaterial.diffuse.a * gl_Color.a;
  specular *= gl_FrontMaterial.specular.rgb;
}
#endif

float zvFogFactor(vec3 eye) {
#if ZVGLD_PROF_DISTANCE_FOG
  float z = length(eye);
#else
  float z = abs(eye.z);
#endif
#if ZVGLD_PROF_FOG_MODEL == 1
  return clamp((gl_Fog.end - z) * gl_Fog.scale, 0.0, 1.0);
#elif ZVGLD_PROF_FOG_MODEL == 2
  return clamp(exp(-gl_Fog.density * z), 0.0, 1.0);
#elif ZVGLD_PROF_FOG_MODEL == 3
  return clamp(exp(-(gl_Fog.density * z) * (gl_Fog.density * z)), 0.0, 1.0);
#else
  return 1.0;
#endif
}

void main() {
  // Position and frame, blended from the palette when the variant asks.
  vec4 position = gl_Vertex;
  vec3 normal = gl_Normal;
#if ZVGLD_OPT_TANGENT_SPACE
  vec3 tangent = zvglaTangent;
#if ZVGLD_PROF_CALC_VTX_BINORMAL
  vec3 binormal = cross(gl_Normal, zvglaTangent);
#else
  vec3 binormal = zvglaBinormal;
#endif
#endif
#if ZVGLD_OPT_VERTEX_BLEND > 0
  vec4 w = vec4(1.0, 0.0, 0.0, 0.0);
#if ZVGLD_OPT_VERTEX_BLEND == 2
  w.xy = vec2(zvglaWeight.x, 1.0 - zvglaWeight.x);
#elif ZVGLD_OPT_VERTEX_BLEND == 3
  w.xyz = vec3(zvglaWeight.xy, 1.0 - zvglaWeight.x - zvglaWeight.y);
#elif ZVGLD_OPT_VERTEX_BLEND >= 4
  // Four influences at most reach the shader.
  w = vec4(zvglaWeight.xyz, 1.0 - zvglaWeight.x - zvglaWeight.y - zvglaWeight.z);
#endif
  ivec4 m = ivec4(zvglaMtxIdx);
  position = w.x * (zvgluPositionMatrix[m.x] * gl_Vertex);
  mat3 nm = w.x * zvgluNormalMatrix[m.x];
#if ZVGLD_OPT_VERTEX_BLEND >= 2
  position += w.y * (zvgluPositionMatrix[m.y] * gl_Vertex);
  nm += w.y * zvgluNormalMatrix[m.y];
#endif
#if ZVGLD_OPT_VERTEX_BLEND >= 3
  position += w.z * (zvgluPositionMatrix[m.z] * gl_Vertex);
  nm += w.z * zvgluNormalMatrix[m.z];
#endif
#if ZVGLD_OPT_VERTEX_BLEND >= 4
  position += w.w * (zvgluPositionMatrix[m.w] * gl_Vertex);
  nm += w.w * zvgluNormalMatrix[m.w];
#endif
  normal = nm * gl_Normal;
#if ZVGLD_OPT_TANGENT_SPACE
  tangent = nm * tangent;
  binormal = nm * binormal;
#endif
#endif

  vec4 eye = gl_ModelViewMatrix * position;
  zvEye = eye.xyz / eye.w;
  zvN = gl_NormalMatrix * normal;
#if ZVGLD_PROF_RESCALE_NORMAL
  zvN *= gl_NormalScale;
#endif
#if ZVGLD_PROF_NORMALIZE_VTX_NORMAL
  zvN = normalize(zvN);
#endif
  gl_Position = gl_ModelViewProjectionMatrix * position;
  gl_ClipVertex = eye;

  vec3 r = reflect(normalize(zvEye), normalize(zvN));
  float sm = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
  zvSphere = r.xy / max(sm, 1e-6) + 0.5;

#if ZVGLD_OPT_LIGHTING
  zvVertexLights(normalize(zvN), zvvColor, zvvSpecular);
#if ZVGLD_OPT_FRAG_LIGHTING
  zvvVertexColor = gl_Color;
#endif
#if ZVGLD_OPT_TWOSIDED_LIGHTING
  zvVertexLights(-normalize(zvN), zvvBackColor, zvvBackSpecular);
#endif
#else
  zvvColor = gl_Color;
  zvvSpecular = vec3(0.0);
#endif

#if ZV_EYE_VARYINGS
  zvvEyePos = zvEye;
  zvvNormal = zvN;
#endif
#if ZVGLD_OPT_TANGENT_SPACE
  zvvTangent = gl_NormalMatrix * tangent;
  zvvBinormal = gl_NormalMatrix * binormal;
#endif
#if !ZVGLD_PROF_FRAG_FOG
  zvvFog = zvFogFactor(zvEye);
#endif

#if ZVGLD_OPT_TEX_NORMAL >= 0
  zvvTexNormal = zvTexGen(ZVGLD_OPT_TEXCOORD_NORMAL, ZVGLD_OPT_TEX_NORMAL);
#endif
#if ZVGLD_OPT_TEX_BASE >= 0
  zvvTexBase = zvTexGen(ZVGLD_OPT_TEXCOORD_BASE, ZVGLD_OPT_TEX_BASE);
#endif
#if ZVGLD_OPT_TEX_DECAL >= 0
  zvvTexDecal = zvTexGen(ZVGLD_OPT_TEXCOORD_DECAL, ZVGLD_OPT_TEX_DECAL);
#endif
#if ZVGLD_OPT_TEX_DECAL2 >= 0
  zvvTexDecal2 = zvTexGen(ZVGLD_OPT_TEXCOORD_DECAL2, ZVGLD_OPT_TEX_DECAL2);
#endif
#if ZVGLD_OPT_TEX_DECAL3 >= 0
  zvvTexDecal3 = zvTexGen(ZVGLD_OPT_TEXCOORD_DECAL3, ZVGLD_OPT_TEX_DECAL3);
#endif
#if ZVGLD_OPT_TEX_SPECULAR >= 0
  zvvTexSpecular = zvTexGen(ZVGLD_OPT_TEXCOORD_SPECULAR, ZVGLD_OPT_TEX_SPECULAR);
#endif
#if ZVGLD_OPT_TEX_SHININESS >= 0
  zvvTexShininess = zvTexGen(ZVGLD_OPT_TEXCOORD_SHININESS, ZVGLD_OPT_TEX_SHININESS);
#endif
#if ZVGLD_OPT_TEX_ENVMASK >= 0
  zvvTexEnvMask = zvTexGen(ZVGLD_OPT_TEXCOORD_ENVMASK, ZVGLD_OPT_TEX_ENVMASK);
#endif
#if ZVGLD_OPT_TEX_MODULATE >= 0
  zvvTexModulate = zvTexGen(ZVGLD_OPT_TEXCOORD_MODULATE, ZVGLD_OPT_TEX_MODULATE);
#endif
#if ZVGLD_OPT_TEX_ADD >= 0
  zvvTexAdd = zvTexGen(ZVGLD_OPT_TEXCOORD_ADD, ZVGLD_OPT_TEX_ADD);
#endif
#if ZVGLD_OPT_TEX_OPACITY >= 0
  zvvTexOpacity = zvTexGen(ZVGLD_OPT_TEXCOORD_OPACITY, ZVGLD_OPT_TEX_OPACITY);
#endif
#if ZVGLD_OPT_TEX_USER1 >= 0
  zvvTexUser1 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER1, ZVGLD_OPT_TEX_USER1);
#endif
#if ZVGLD_OPT_TEX_USER2 >= 0
  zvvTexUser2 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER2, ZVGLD_OPT_TEX_USER2);
#endif
#if ZVGLD_OPT_TEX_USER3 >= 0
  zvvTexUser3 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER3, ZVGLD_OPT_TEX_USER3);
#endif
#if ZVGLD_OPT_TEX_USER4 >= 0
  zvvTexUser4 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER4, ZVGLD_OPT_TEX_USER4);
#endif
#if ZVGLD_OPT_TEX_USER5 >= 0
  zvvTexUser5 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER5, ZVGLD_OPT_TEX_USER5);
#endif
#if ZVGLD_OPT_TEX_USER6 >= 0
  zvvTexUser6 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER6, ZVGLD_OPT_TEX_USER6);
#endif
#if ZVGLD_OPT_TEX_USER7 >= 0
  zvvTexUser7 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER7, ZVGLD_OPT_TEX_USER7);
#endif
#if ZVGLD_OPT_TEX_USER8 >= 0
  zvvTexUser8 = zvTexGen(ZVGLD_OPT_TEXCOORD_USER8, ZVGLD_OPT_TEX_USER8);
#endif
  // The shadow matrices map eye-space points into each map.
#if ZVGLD_OPT_TEX_SHADOW >= 0
  zvvTexShadow = zvTexMatrix(ZVGLD_OPT_TEX_SHADOW) * vec4(zvEye, 1.0);
#endif
#if ZVGLD_OPT_TEX_SHADOW2 >= 0
  zvvTexShadow2 = zvTexMatrix(ZVGLD_OPT_TEX_SHADOW2) * vec4(zvEye, 1.0);
#endif
#if ZVGLD_OPT_TEX_SAMPLER2D1 >= 0 || ZVGLD_OPT_TEX_SAMPLER2D2 >= 0
  zvvTexUserSampler = gl_MultiTexCoord0;
#endif
}
