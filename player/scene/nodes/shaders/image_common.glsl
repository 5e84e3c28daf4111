// What the fragment stages of the node shaders share: tint, saturation and the blend
// keywords, up to ImageFragment, which a stage calls with its texel. The kPasses arrays get
// the pass tables of blend_approximation.h when the shaders are registered.
uniform sampler2D _MainTex;
uniform float _Saturation;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

#if defined(BLEND_OVERLAY) || defined(BLEND_OVERLAY2)
const vec2 kPasses[17] = vec2[17](@OVERLAY@);
#elif defined(BLEND_SOFT_LIGHT) || defined(BLEND_SOFT_LIGHT2)
const vec2 kPasses[17] = vec2[17](@SOFT_LIGHT@);
#endif
#if defined(BLEND_OVERLAY) || defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT) || defined(BLEND_SOFT_LIGHT2)
vec2 Passes(float s) {
    float f = clamp(s, 0.0, 1.0) * 16.0;
    int i = min(int(f), 15);
    return mix(kPasses[i], kPasses[i + 1], f - float(i));
}
#endif
#if defined(BLEND_VIVID_LIGHT) || defined(BLEND_VIVID_LIGHT2)
vec3 VividCurve(vec3 u) { return u * (1.6 - 0.6 * u); }
#endif

#if defined(BLEND_OVERLAY) || defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT) || defined(BLEND_SOFT_LIGHT2)
#define TWO_PASS_BLEND 1
#elif defined(BLEND_HARD_LIGHT) || defined(BLEND_HARD_LIGHT2) || defined(BLEND_VIVID_LIGHT)
#define TWO_PASS_BLEND 1
#elif defined(BLEND_VIVID_LIGHT2) || defined(BLEND_LINEAR_LIGHT) || defined(BLEND_LINEAR_LIGHT2)
#define TWO_PASS_BLEND 1
#endif

// The fragment that the blend stage turns into the mode: s is the tinted colour, a its alpha.
vec4 ShapeForBlend(vec3 s, float a) {
#if defined(BLEND_DARKEN)
    return vec4(mix(vec3(1.0), s, a), 1.0);
#elif defined(BLEND_MULTIPLY)
    return vec4(s * a, a);
#elif defined(BLEND_COLOR_BURN)
    return vec4(a * (1.0 - 1.0 / max(s, vec3(1.0e-4))), 0.0);
#elif defined(BLEND_LINEAR_BURN)
    return vec4(a * (s - 1.0), 0.0);
#elif defined(BLEND_LIGHTEN)
    return vec4(s * a, 0.0);
#elif defined(BLEND_COLOR_DODGE)
    return vec4(1.0 + a * s / max(1.0 - s, vec3(1.0e-4)), 1.0);
#elif defined(TWO_PASS_BLEND)
    if (a < 0.5 / 255.0) discard;
    vec3 n = mix(vec3(0.5), s, a);
    vec3 low = step(n, vec3(0.5));  // 1 where n <= 0.5
#if defined(BLEND_OVERLAY) || defined(BLEND_SOFT_LIGHT)
    return vec4(Passes(n.r).x, Passes(n.g).x, Passes(n.b).x, 1.0);
#elif defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT2)
    return vec4(Passes(n.r).y, Passes(n.g).y, Passes(n.b).y, 1.0);
#elif defined(BLEND_HARD_LIGHT)
    return vec4(max(2.0 * n - 1.0, 0.0), 0.0);
#elif defined(BLEND_HARD_LIGHT2)
    vec3 t = max(2.0 * n - 1.0, 0.0);
    return vec4(mix(1.0 - 0.5 * t * (1.0 - t), 2.0 * n, low), 1.0);
#elif defined(BLEND_VIVID_LIGHT)
    return vec4(mix(vec3(1.0), VividCurve(2.0 * n), low), 1.0);
#elif defined(BLEND_VIVID_LIGHT2)
    return vec4(mix(1.0 - VividCurve(2.0 * (1.0 - n)), vec3(0.0), low), 0.0);
#elif defined(BLEND_LINEAR_LIGHT)
    return vec4(max(2.0 * n - 1.0, 0.0), 0.0);
#else
    return vec4(max(1.0 - 2.0 * n, 0.0), 0.0);
#endif
#else
    return vec4(s, a);
#endif
}

vec4 ImageFragment(vec4 texel) {
    vec3 t = texel.rgb;
#ifdef SATURATION
    t = mix(vec3(dot(t, kLuma)), t, _Saturation);
#endif
    return ShapeForBlend(t * v_color.rgb, texel.a * v_color.a);
}
