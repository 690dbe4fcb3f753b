// Standard fragment shader of every variant; the same define block as the
// vertex shader stands in front of it.
//
// Order of work: the colour from the vertex stage plus the lights evaluated
// here (with the normal map when there is one), then the textures by role:
// base, decals, modulate, user textures and samplers, environment map, add,
// opacity; then the shadow maps, the specular term, fog, and the alpha test.

#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_FRAG_LIGHTING
#define ZV_FRAG_PARALLEL ZVGLD_OPT_NUM_FRAG_PARALLEL_LIGHT
#define ZV_FRAG_POINT ZVGLD_OPT_NUM_FRAG_POINT_LIGHT
#else
#define ZV_FRAG_PARALLEL 0
#define ZV_FRAG_POINT 0
#endif
#define ZV_EYE_VARYINGS (ZVGLD_OPT_FRAG_LIGHTING || ZVGLD_PROF_FRAG_FOG || ZVGLD_OPT_TEX_DUALPARABOLOID >= 0 || ZVGLD_OPT_TEX_SAMPLER3D1 >= 0 || ZVGLD_OPT_TEX_SAMPLER3D2 >= 0 || ZVGLD_OPT_TEX_SAMPLERCUBE1 >= 0 || ZVGLD_OPT_TEX_SAMPLERCUBE2 >= 0)

// --- Light values ---------------------------------------------------------
uniform int zvgluNumParallelLight;
uniform int zvgluNumPointLight;
#if ZVGLD_PROF_MAX_POINT_LIGHT > 0
uniform float zvgluPointLightFallOffEnd[ZVGLD_PROF_MAX_POINT_LIGHT];
uniform float zvgluPointLightFallOffScale[ZVGLD_PROF_MAX_POINT_LIGHT];
#endif

// --- Samplers and their material values -----------------------------------
#if ZVGLD_OPT_TEX_NORMAL >= 0
uniform sampler2D zvgltexNormal;
#endif
#if ZVGLD_OPT_TEX_BASE >= 0
uniform sampler2D zvgltexBase;
uniform float zvgluTexBaseAlpha;
#endif
#if ZVGLD_OPT_TEX_DECAL >= 0
uniform sampler2D zvgltexDecal;
uniform float zvgluTexDecalAlpha;
#endif
#if ZVGLD_OPT_TEX_DECAL2 >= 0
uniform sampler2D zvgltexDecal2;
uniform float zvgluTexDecal2Alpha;
#endif
#if ZVGLD_OPT_TEX_DECAL3 >= 0
uniform sampler2D zvgltexDecal3;
uniform float zvgluTexDecal3Alpha;
#endif
#if ZVGLD_OPT_TEX_SPECULAR >= 0
uniform sampler2D zvgltexSpecular;
#endif
#if ZVGLD_OPT_TEX_SHININESS >= 0
uniform sampler2D zvgltexShininess;
uniform float zvgluTexShininessLevel;
#endif
#if ZVGLD_OPT_TEX_DUALPARABOLOID >= 0
uniform sampler2D zvgltexDualParaboloid;
uniform float zvgluTexDualParaboloidLevel;
uniform mat3 zvgluDualParaboloidMatrix;
#endif
#if ZVGLD_OPT_TEX_ENVMASK >= 0
uniform sampler2D zvgltexEnvMask;
#endif
#if ZVGLD_OPT_TEX_MODULATE >= 0
uniform sampler2D zvgltexModulate;
#endif
#if ZVGLD_OPT_TEX_ADD >= 0
uniform sampler2D zvgltexAdd;
uniform float zvgluTexAddLevel;
#endif
#if ZVGLD_OPT_TEX_OPACITY >= 0
uniform sampler2D zvgltexOpacity;
#endif
#if ZVGLD_OPT_TEX_USER1 >= 0
uniform sampler2D zvgltexUser1;
uniform float zvgluTexUser1Param;
#endif
#if ZVGLD_OPT_TEX_USER2 >= 0
uniform sampler2D zvgltexUser2;
uniform float zvgluTexUser2Param;
#endif
#if ZVGLD_OPT_TEX_USER3 >= 0
uniform sampler2D zvgltexUser3;
uniform float zvgluTexUser3Param;
#endif
#if ZVGLD_OPT_TEX_USER4 >= 0
uniform sampler2D zvgltexUser4;
uniform float zvgluTexUser4Param;
#endif
#if ZVGLD_OPT_TEX_USER5 >= 0
uniform sampler2D zvgltexUser5;
uniform float zvgluTexUser5Param;
#endif
#if ZVGLD_OPT_TEX_USER6 >= 0
uniform sampler2D zvgltexUser6;
uniform float zvgluTexUser6Param;
#endif
#if ZVGLD_OPT_TEX_USER7 >= 0
uniform sampler2D zvgltexUser7;
uniform float zvgluTexUser7Param;
#endif
#if ZVGLD_OPT_TEX_USER8 >= 0
uniform sampler2D zvgltexUser8;
uniform float zvgluTexUser8Param;
#endif
#if ZVGLD_OPT_TEX_SHADOW >= 0
uniform sampler2DShadow zvgltexShadow;   // depths with comparison
uniform vec3 zvgluTexShadowColor;
#endif
#if ZVGLD_OPT_TEX_SHADOW2 >= 0
uniform sampler2D zvgltexShadow2;        // a shade image, white where lit
uniform vec3 zvgluTexShadow2Color;
#endif
#if ZVGLD_OPT_TEX_SAMPLER2D1 >= 0
uniform sampler2D zvgltexUserSampler2D1;
#endif
#if ZVGLD_OPT_TEX_SAMPLER2D2 >= 0
uniform sampler2D zvgltexUserSampler2D2;
#endif
#if ZVGLD_OPT_TEX_SAMPLER3D1 >= 0
uniform sampler3D zvgltexUserSampler3D1;
#endif
#if ZVGLD_OPT_TEX_SAMPLER3D2 >= 0
uniform sampler3D zvgltexUserSampler3D2;
#endif
#if ZVGLD_OPT_TEX_SAMPLERCUBE1 >= 0
uniform samplerCube zvgltexUserSamplerCube1;
#endif
#if ZVGLD_OPT_TEX_SAMPLERCUBE2 >= 0
uniform samplerCube zvgltexUserSamplerCube2;
#endif

// --- Varyings (as in the vertex shader) ------------------------------------
varying vec4 zvvColor;
varying vec3 zvvSpecular;
#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_FRAG_LIGHTING
varying vec4 zvvVertexColor;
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
vec4 zvTex(sampler2D s, vec4 coord) { return texture2D(s, coord.xy / coord.w); }

// Multiplies colour by a texture, faded towards white by level.
vec4 zvModulateBy(vec4 color, vec4 texel, float level) { return color * mix(vec4(1.0), texel, level); }

#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_FRAG_LIGHTING
float zvShininess() {
  float s = gl_FrontMaterial.shininess;
#if ZVGLD_OPT_TEX_SHININESS >= 0
  s *= mix(1.0, zvTex(zvgltexShininess, zvvTexShininess).r, zvgluTexShininessLevel);
#endif
  return max(s, 1.0);
}

void zvLightTerm(int gl, vec3 n, vec3 v, vec3 l, float a, inout vec3 ambient, inout vec3 diffuse,
                 inout vec3 specular) {
  float nl = max(dot(n, l), 0.0);
  diffuse += a * nl * gl_LightSource[gl].diffuse.rgb;
#if ZVGLD_PROF_LIGHT_AMBIENT
  ambient += a * gl_LightSource[gl].ambient.rgb;
#endif
#if ZVGLD_OPT_SPECULAR
  if (nl > 0.0)
    specular += a * pow(max(dot(n, normalize(l + v)), 0.0), zvShininess()) * gl_LightSource[gl].specular.rgb;
#endif
}

// The lights of this stage for eye-space normal n: adds their terms to
// colour and specular.
void zvFragmentLights(vec3 n, inout vec4 color, inout vec3 specular) {
  vec3 v = -normalize(zvvEyePos);
  vec3 ambient = vec3(0.0);
  vec3 diffuse = vec3(0.0);
  vec3 spec = vec3(0.0);
  for (int i = 0; i < ZV_FRAG_PARALLEL; i++) {
    if (i >= zvgluNumParallelLight) break;
    zvLightTerm(i, n, v, normalize(gl_LightSource[i].position.xyz), 1.0, ambient, diffuse, spec);
  }
#if ZVGLD_PROF_MAX_POINT_LIGHT > 0
  for (int i = 0; i < ZV_FRAG_POINT; i++) {
    if (i >= zvgluNumPointLight || i >= ZVGLD_PROF_MAX_POINT_LIGHT) break;
    int gl = zvgluNumParallelLight + i;
    vec3 d = gl_LightSource[gl].position.xyz - zvvEyePos;
    float a = 1.0;
#if ZVGLD_PROF_POINTLIGHT_DISTATTEN
    a = clamp((zvgluPointLightFallOffEnd[i] - length(d)) * zvgluPointLightFallOffScale[i], 0.0, 1.0);
#endif
    zvLightTerm(gl, n, v, normalize(d), a, ambient, diffuse, spec);
  }
#endif
  // The vertex colour as the vertex stage applies it.
  color.rgb += (ambient * gl_FrontMaterial.ambient.rgb + diffuse * gl_FrontMaterial.diffuse.rgb) * zvvVertexColor.rgb;
  specular += spec * gl_FrontMaterial.specular.rgb;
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
  vec4 color = zvvColor;
  vec3 specular = zvvSpecular;
#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_TWOSIDED_LIGHTING
  if (!gl_FrontFacing) {
    color = zvvBackColor;
    specular = zvvBackSpecular;
  }
#endif

#if ZVGLD_OPT_LIGHTING && ZVGLD_OPT_FRAG_LIGHTING
  vec3 n = normalize(zvvNormal);
#if ZVGLD_OPT_TEX_NORMAL >= 0
  vec3 t = zvTex(zvgltexNormal, zvvTexNormal).xyz * 2.0 - 1.0;
#if ZVGLD_OPT_NORMALMAP_AXLY
  t.y = -t.y;  // the alternative layout stores the binormal axis flipped
#endif
  n = normalize(t.x * normalize(zvvTangent) + t.y * normalize(zvvBinormal) + t.z * n);
#endif
#if ZVGLD_OPT_TWOSIDED_LIGHTING
  if (!gl_FrontFacing) n = -n;
#endif
  zvFragmentLights(n, color, specular);
#endif

#if ZVGLD_OPT_TEX_BASE >= 0
  // Unlit variants carry the vertex colour in color, so this multiplies by it.
  color = zvModulateBy(color, zvTex(zvgltexBase, zvvTexBase), zvgluTexBaseAlpha);
#endif
#if ZVGLD_OPT_TEX_DECAL >= 0
  vec4 decal = zvTex(zvgltexDecal, zvvTexDecal);
  color.rgb = mix(color.rgb, decal.rgb, decal.a * zvgluTexDecalAlpha);
#endif
#if ZVGLD_OPT_TEX_DECAL2 >= 0
  vec4 decal2 = zvTex(zvgltexDecal2, zvvTexDecal2);
  color.rgb = mix(color.rgb, decal2.rgb, decal2.a * zvgluTexDecal2Alpha);
#endif
#if ZVGLD_OPT_TEX_DECAL3 >= 0
  vec4 decal3 = zvTex(zvgltexDecal3, zvvTexDecal3);
  color.rgb = mix(color.rgb, decal3.rgb, decal3.a * zvgluTexDecal3Alpha);
#endif
#if ZVGLD_OPT_TEX_MODULATE >= 0
  color *= zvTex(zvgltexModulate, zvvTexModulate);
#endif
#if ZVGLD_OPT_TEX_USER1 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser1, zvvTexUser1), zvgluTexUser1Param);
#endif
#if ZVGLD_OPT_TEX_USER2 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser2, zvvTexUser2), zvgluTexUser2Param);
#endif
#if ZVGLD_OPT_TEX_USER3 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser3, zvvTexUser3), zvgluTexUser3Param);
#endif
#if ZVGLD_OPT_TEX_USER4 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser4, zvvTexUser4), zvgluTexUser4Param);
#endif
#if ZVGLD_OPT_TEX_USER5 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser5, zvvTexUser5), zvgluTexUser5Param);
#endif
#if ZVGLD_OPT_TEX_USER6 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser6, zvvTexUser6), zvgluTexUser6Param);
#endif
#if ZVGLD_OPT_TEX_USER7 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser7, zvvTexUser7), zvgluTexUser7Param);
#endif
#if ZVGLD_OPT_TEX_USER8 >= 0
  color = zvModulateBy(color, zvTex(zvgltexUser8, zvvTexUser8), zvgluTexUser8Param);
#endif
#if ZVGLD_OPT_TEX_SAMPLER2D1 >= 0
  color *= texture2D(zvgltexUserSampler2D1, zvvTexUserSampler.xy);
#endif
#if ZVGLD_OPT_TEX_SAMPLER2D2 >= 0
  color *= texture2D(zvgltexUserSampler2D2, zvvTexUserSampler.xy);
#endif
#if ZVGLD_OPT_TEX_SAMPLER3D1 >= 0
  color *= texture3D(zvgltexUserSampler3D1, zvvEyePos);
#endif
#if ZVGLD_OPT_TEX_SAMPLER3D2 >= 0
  color *= texture3D(zvgltexUserSampler3D2, zvvEyePos);
#endif
#if ZVGLD_OPT_TEX_SAMPLERCUBE1 >= 0
  color *= textureCube(zvgltexUserSamplerCube1, normalize(zvvNormal));
#endif
#if ZVGLD_OPT_TEX_SAMPLERCUBE2 >= 0
  color *= textureCube(zvgltexUserSamplerCube2, normalize(zvvNormal));
#endif

#if ZVGLD_OPT_TEX_DUALPARABOLOID >= 0
  // Reflection into the map's space; the front half sits left, the back half right.
  vec3 r = zvgluDualParaboloidMatrix * reflect(normalize(zvvEyePos), normalize(zvvNormal));
  vec2 uv = r.z >= 0.0 ? vec2(0.25, 0.5) + 0.25 * vec2(1.0, 2.0) * r.xy / (1.0 + r.z)
                       : vec2(0.75, 0.5) + 0.25 * vec2(1.0, 2.0) * r.xy / (1.0 - r.z);
  vec3 env = texture2D(zvgltexDualParaboloid, uv).rgb * zvgluTexDualParaboloidLevel;
#if ZVGLD_OPT_TEX_ENVMASK >= 0
  env *= zvTex(zvgltexEnvMask, zvvTexEnvMask).r;
#endif
  color.rgb += env;
#endif
#if ZVGLD_OPT_TEX_ADD >= 0
  color.rgb += zvTex(zvgltexAdd, zvvTexAdd).rgb * zvgluTexAddLevel;
#endif
#if ZVGLD_OPT_TEX_OPACITY >= 0
  color.a *= zvTex(zvgltexOpacity, zvvTexOpacity).r;
#endif

#if ZVGLD_OPT_TEX_SPECULAR >= 0
  specular *= zvTex(zvgltexSpecular, zvvTexSpecular).rgb;
#endif
#if ZVGLD_OPT_TEX_SHADOW >= 0
  float lit = shadow2DProj(zvgltexShadow, zvvTexShadow).r;
  color.rgb *= mix(zvgluTexShadowColor, vec3(1.0), lit);
  specular *= lit;
#endif
#if ZVGLD_OPT_TEX_SHADOW2 >= 0
  vec3 shade = texture2DProj(zvgltexShadow2, zvvTexShadow2).rgb;
  color.rgb *= mix(zvgluTexShadow2Color, vec3(1.0), shade);
#endif
  color.rgb += specular;

#if ZVGLD_PROF_FRAG_FOG
  float fog = zvFogFactor(zvvEyePos);
#else
  float fog = zvvFog;
#endif
  color.rgb = mix(gl_Fog.color.rgb, color.rgb, fog);

  // GL's own alpha test still runs after this; fragments with nothing left
  // never reach the depth buffer.
  if (color.a <= 0.0) discard;
  gl_FragColor = color;
}
