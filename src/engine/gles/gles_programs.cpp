#include "engine/gles/gles_programs.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {
namespace {

// Fog, worked out per vertex (meshes that reach far ahead are cut into rows
// close enough that it stays smooth) and mixed in per pixel: mode 0 off, 1 linear, 2
// exponential, 3 exponential squared; params = density, start, end. It
// thins above uFogHeight.x by exp(-height * uFogHeight.y), so tall shapes
// stand out against the sky instead of melting into one flat colour.
constexpr const char* kFogFunction = R"(
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec2 uFogHeight;
float FogFactor(float distance, float height) {
    if (uFogMode == 0) return 1.0;
    float f = 1.0;
    if (uFogMode == 1) {
        f = (uFogParams.z - distance) / max(uFogParams.z - uFogParams.y, 0.0001);
    } else if (uFogMode == 2) {
        f = exp(-uFogParams.x * distance);
    } else {
        float k = uFogParams.x * distance;
        f = exp(-k * k);
    }
    float thinning = exp(-max(height - uFogHeight.x, 0.0) * uFogHeight.y);
    return 1.0 - (1.0 - clamp(f, 0.0, 1.0)) * thinning;
}
)";

// BEND_SCALE is filled in by Compose, so the shader and the C++ constant cannot drift apart. With
// a swerve of 0.2, a point 100 ahead moves 100 * 100 * 0.002 * 0.2 = 4 units. Points behind the
// camera get a distance of 0 and stay where they are. The distance is measured before bending, and
// the fog uses the same value.
constexpr const char* kBendFunction = R"(
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
const float kBendScale = BEND_SCALE;
// Moves a world position sideways and up by the square of its distance ahead.
vec3 Bend(vec3 world, vec2 swerve, out float ahead) {
    ahead = max(dot(world - uCameraPosition, uCameraForward), 0.0);
    float d2 = ahead * ahead * kBendScale;
    return world + vec3(swerve.x * d2, swerve.y * d2, 0.0);
}
)";

constexpr const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iTint;
layout(location = 9) in vec4 iRim;
layout(location = 10) in vec4 iEmission;
layout(location = 11) in vec2 iSwerve;
layout(location = 12) in vec3 iPulse;
uniform mat4 uViewProjection;
uniform float uPulse;
out vec2 vUv;
out vec4 vTint;
out vec4 vRim;
out vec4 vEmission;
out vec3 vNormal;
out vec3 vToCamera;
out float vFog;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    float ahead;
    vec3 world = Bend((model * vec4(aPosition, 1.0)).xyz, iSwerve, ahead);
    gl_Position = uViewProjection * vec4(world, 1.0);
    // Mesh uvs start at the image's bottom left; texture rows are stored top first.
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vTint = iTint;
    vRim = iRim;
    // The beat flare: light added on top of the surface, the same for the whole frame.
    vEmission = vec4(iEmission.rgb + iPulse * uPulse, iEmission.a);
    vNormal = mat3(model) * aNormal;
    vToCamera = uCameraPosition - world;
    vFog = FogFactor(ahead, world.y);
}
)";

constexpr const char* kWorldFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vTint;
in vec4 vRim;
in vec4 vEmission;
in vec3 vNormal;
in vec3 vToCamera;
in float vFog;
uniform sampler2D uMainTex;
uniform bool uTextured;  // false: the plain white texture, so the fetch is skipped
uniform vec3 uAmbient;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 color = uTextured ? texture(uMainTex, vUv) * vTint : vTint;
#ifdef SURFACE_EFFECTS
    // Most of these surfaces only glow; the normal is worked out only for
    // the lit ones ("_Lit") and a rim. Both tests hold for a whole draw,
    // so the software rasteriser skips the untaken side.
    vec3 rimLight = vec3(0.0);
    bool lit = vEmission.a > 0.5;
    if (lit || dot(vRim.rgb, vec3(1.0)) > 0.0) {
        vec3 n = normalize(vNormal);
        // Lit surfaces take a key light from above and the sky's ambient.
        if (lit) {
            float key = max(dot(n, normalize(vec3(0.3, 1.0, -0.4))), 0.0);
            color.rgb *= clamp(uAmbient + vec3(0.65 * key + 0.35), 0.0, 1.2);
        }
        float rim = pow(1.0 - clamp(dot(n, normalize(vToCamera)), 0.0, 1.0), max(vRim.a, 0.01));
        rimLight = vRim.rgb * rim;
    }
    color.rgb += rimLight + vEmission.rgb;
#endif
    fragColor = vec4(mix(uFogColor, color.rgb, vFog), color.a);
}
)";

constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec2 uSwerve;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    float ahead;
    vec3 world = Bend(aPosition, uSwerve, ahead);
    gl_Position = uViewProjection * vec4(world, 1.0);
    vUv = aUv;
    vColor = aColor;
    vFog = FogFactor(ahead, world.y);
}
)";

// The vertex colour varies within a draw, while uColor tints the whole draw.
constexpr const char* kBillboardFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 color = texture(uMainTex, vUv) * vColor * uColor;
    fragColor = vec4(mix(uFogColor, color.rgb, vFog), color.a);
}
)";

// A triangle over the whole screen at the far plane; each pixel looks up
// its view direction. Mode 0: a tint gradient, 1: three colours, 2: an
// equirectangular texture times the tint. A chase view sees only the lowest
// 25 degrees or so of the sky, so the texture's upper half is drawn over the
// lowest 35 degrees (rows evenly spread by height) and wraps twice around
// the horizon, which keeps its shapes round: the sun sits a few degrees up
// and the clouds and nebula fill the view above the skyline. The fog's
// colour hazes only the lowest degree or two, where the fogged far road
// meets it, so it never veils what the sky shows. The view ray runs from
// the near to the far plane; both map affinely from the screen, so the ray
// is worked out at the corners and interpolated.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = corner * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vRay;
uniform int uSkyMode;
uniform vec4 uColor;
uniform vec4 uTopColor;
uniform vec4 uHorizonColor;
uniform vec4 uBottomColor;
uniform sampler2D uMainTex;
uniform int uFogMode;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float up = dir.y;
    vec3 color;
    if (uSkyMode == 2) {
        float u = fract(atan(dir.x, dir.z) / 3.1415927 + 0.5);
        float v = clamp(0.5 - up * 0.8717, 0.0, 1.0);  // the top row at 35 degrees up: 0.5 / sin 35
        color = texture(uMainTex, vec2(u, v)).rgb * uColor.rgb;
    } else {
        // A tint alone: the horizon is the tint itself, where the fog of the
        // same colour meets it, lighter above and darker below.
        vec3 top = uSkyMode == 1 ? uTopColor.rgb : mix(uColor.rgb, vec3(1.0), 0.25);
        vec3 horizon = uSkyMode == 1 ? uHorizonColor.rgb : uColor.rgb;
        vec3 bottom = uSkyMode == 1 ? uBottomColor.rgb : uColor.rgb * 0.8;
        color = up >= 0.0 ? mix(horizon, top, pow(up, 0.6)) : mix(horizon, bottom, pow(-up, 0.6));
    }
    if (uFogMode != 0) color = mix(uFogColor, color, smoothstep(0.0, 0.03, up));
    fragColor = vec4(color, 1.0);
}
)";

// The glow's passes draw one triangle over their target; uv runs 0..1 over it.
constexpr const char* kScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// What every glow pass reads: its source and the size of one source pixel.
constexpr const char* kScreenPassInputs = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 fragColor;
)";

// What glows: the part of each pixel brighter than the threshold, averaged
// over the 4x4 source pixels one target pixel covers (four bilinear taps).
constexpr const char* kGlowBrightFragment = R"(
uniform float uThreshold;
vec3 Bright(vec2 at) {
    vec3 c = texture(uSource, at).rgb;
    float peak = max(c.r, max(c.g, c.b));
    return c * (max(peak - uThreshold, 0.0) / max(peak, 0.0001));
}
void main() {
    vec3 sum = Bright(vUv + uTexel * vec2(-1.0, -1.0)) + Bright(vUv + uTexel * vec2(1.0, -1.0)) +
               Bright(vUv + uTexel * vec2(-1.0, 1.0)) + Bright(vUv + uTexel * vec2(1.0, 1.0));
    fragColor = vec4(sum * 0.25, 1.0);
}
)";

// Halving a level: the centre and four diagonal bilinear taps, a small blur.
constexpr const char* kGlowDownFragment = R"(
void main() {
    vec3 sum = texture(uSource, vUv).rgb * 4.0;
    sum += texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
    sum += texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb;
    sum += texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
    sum += texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
    fragColor = vec4(sum * 0.125, 1.0);
}
)";

// The world onto the window: its picture, smoothed at its edges (EDGE_FILTER),
// plus the glow times its strength (GLOW). The glow is the sum of the three
// levels, each read once, filtered, at the pixel: the narrow glow hugs the
// bright parts and the wider ones spread it around them. The picture is the
// window's size, so each pixel is read as it is: one fetch, where a filtered
// read costs four on a software renderer.
//
// The edge filter works on the brightness of the single-sampled picture. The
// four diagonal neighbours tell which way an edge runs through the pixel (and
// how sharply); the pixel is then averaged with the picture a little way along
// the edge both ways (two filtered reads, each up to a pixel and a third
// off), so a stair step blends into its neighbours while a flat part (all four
// alike) is read exactly where it is and a straight edge along a row or column
// meets only its own colours. It runs the same few reads for every pixel: a
// software renderer pays for both ways of a branch anyway, and each read is
// most of the cost.
constexpr const char* kCompositeFragment = R"(
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 fragColor;
#ifdef GLOW
uniform sampler2D uGlow[3];
uniform float uStrength;
#endif
#ifdef EDGE_FILTER
float Luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
vec3 Smoothed(ivec2 at) {
    const float kReduceMin = 1.0 / 128.0;
    const float kReduce = 1.0 / 8.0;
    const float kSpan = 8.0;  // the farthest read along the edge, in pixels
    ivec2 last = textureSize(uSource, 0) - 1;
    float nw = Luma(texelFetch(uSource, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float ne = Luma(texelFetch(uSource, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float sw = Luma(texelFetch(uSource, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float se = Luma(texelFetch(uSource, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
    // Along the edge: across the brightness gradient of the four corners.
    vec2 along = vec2(sw + se - nw - ne, nw + sw - ne - se);
    float reduce = max((nw + ne + sw + se) * 0.25 * kReduce, kReduceMin);
    float scale = 1.0 / (min(abs(along.x), abs(along.y)) + reduce);
    along = clamp(along * scale, -kSpan, kSpan) * uTexel;
    vec2 uv = gl_FragCoord.xy * uTexel;
    return 0.5 * (texture(uSource, uv - along * (1.0 / 6.0)).rgb +
                  texture(uSource, uv + along * (1.0 / 6.0)).rgb);
}
#endif
void main() {
#ifdef EDGE_FILTER
    vec3 c = Smoothed(ivec2(gl_FragCoord.xy));
#else
    vec3 c = texelFetch(uSource, ivec2(gl_FragCoord.xy), 0).rgb;
#endif
#ifdef GLOW
    vec2 uv = gl_FragCoord.xy * uTexel;
    c += (texture(uGlow[0], uv).rgb + texture(uGlow[1], uv).rgb + texture(uGlow[2], uv).rgb) *
         uStrength;
#endif
    fragColor = vec4(c, 1.0);
}
)";

// Positions are in the units of uScreen with the origin at the bottom left: on an 800 by 600
// screen, (0, 0) maps to (-1, -1) and (400, 300) to the centre.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// With the glyph atlas bound, texels are white with coverage in alpha, so text takes the vertex
// colour and a quad sampling the opaque corner comes out plain.
constexpr const char* kUiFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uMainTex, vUv) * vColor;
}
)";

// Works with every vertex layout: only the position (as a world position
// with the world shader's instance matrix when there is one) and a colour.
constexpr const char* kFallbackVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// Solid magenta, with no uniform or texture needed, so a failed program stands out on screen.
constexpr const char* kFallbackFragment = R"(
precision mediump float;
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
)";

constexpr const char* kNames[] = {"World",     "WorldEffects", "Billboard",      "Skybox",
                                  "UI",        "GlowBright",   "GlowDown",       "Composite",
                                  "EdgeFilter", "CompositeEdges", "Fallback"};

// The version directive has to come first in the source. Any defines must end with a newline, or
// the precision statement would join their last line. Fragment shaders have no default float
// precision, so one is set here; a body may override it with its own.
std::string Header(const char* defines) {
    return std::string("#version 300 es\n") + defines + "precision highp float;\n";
}

// The shared functions go before the body because GLSL needs them declared before use. The bend
// part also declares uCameraPosition, which the world vertex body reads itself. std::to_string
// keeps a decimal point (0.002000), which matters because GLSL ES does not convert an integer
// literal to float.
std::string Compose(const char* body, bool withBend, bool withFog, const char* defines = "") {
    std::string bend = kBendFunction;
    const std::string token = "BEND_SCALE";
    bend.replace(bend.find(token), token.size(), std::to_string(kBendScale));
    return Header(defines) + (withBend ? bend : "") + (withFog ? kFogFunction : "") + body;
}

// The reported length counts the terminating zero and is 0 when there is no log. At least one byte
// is allocated, and the terminator and trailing newlines are then trimmed.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

GLuint CompileStage(GLenum stage, const std::string& source, const std::string& name) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    Log::Error(name + ": " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader: " + InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
}

// Returns a program the caller owns, or 0 after logging the reason. The fragment stage is not
// tried once the vertex stage has failed, so only the first failure is logged.
GLuint Link(const ShaderSource& source) {
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, source.vertex, source.name);
    GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, source.fragment, source.name) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    Log::Error(source.name + ": link: " + InfoLog(program, true));
    glDeleteProgram(program);
    return 0;
}

Program Locate(GLuint id, bool fallback) {
    Program p;
    p.id = id;
    p.fallback = fallback;
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    p.viewProjection = at("uViewProjection");
    p.cameraPosition = at("uCameraPosition");
    p.cameraForward = at("uCameraForward");
    p.fogMode = at("uFogMode");
    p.fogColor = at("uFogColor");
    p.fogParams = at("uFogParams");
    p.ambient = at("uAmbient");
    p.mainTex = at("uMainTex");
    p.color = at("uColor");
    p.swerve = at("uSwerve");
    p.inverseViewProjection = at("uInverseViewProjection");
    p.topColor = at("uTopColor");
    p.horizonColor = at("uHorizonColor");
    p.bottomColor = at("uBottomColor");
    p.skyMode = at("uSkyMode");
    p.screen = at("uScreen");
    p.pulse = at("uPulse");
    p.textured = at("uTextured");
    p.fogHeight = at("uFogHeight");
    p.source = at("uSource");
    p.glow = at("uGlow");
    p.texel = at("uTexel");
    p.threshold = at("uThreshold");
    p.strength = at("uStrength");
    return p;
}

}  // namespace

std::vector<ShaderSource> Programs::BuiltIn() {
    return {
        {kNames[0], Compose(kWorldVertex, true, true), Compose(kWorldFragment, false, false)},
        {kNames[1], Compose(kWorldVertex, true, true),
         Compose(kWorldFragment, false, false, "#define SURFACE_EFFECTS 1\n")},
        {kNames[2], Compose(kBillboardVertex, true, true),
         Compose(kBillboardFragment, false, false)},
        {kNames[3], Compose(kSkyVertex, false, false), Compose(kSkyFragment, false, false)},
        {kNames[4], Compose(kUiVertex, false, false), Compose(kUiFragment, false, false)},
        {kNames[5], Compose(kScreenVertex, false, false),
         Compose((kScreenPassInputs + std::string(kGlowBrightFragment)).c_str(), false, false)},
        {kNames[6], Compose(kScreenVertex, false, false),
         Compose((kScreenPassInputs + std::string(kGlowDownFragment)).c_str(), false, false)},
        {kNames[7], Compose(kScreenVertex, false, false),
         Compose(kCompositeFragment, false, false, "#define GLOW 1\n")},
        {kNames[8], Compose(kScreenVertex, false, false),
         Compose(kCompositeFragment, false, false, "#define EDGE_FILTER 1\n")},
        {kNames[9], Compose(kScreenVertex, false, false),
         Compose(kCompositeFragment, false, false, "#define GLOW 1\n#define EDGE_FILTER 1\n")},
        {kNames[10], Compose(kFallbackVertex, false, false),
         Compose(kFallbackFragment, false, false)},
    };
}

// A replacement takes over both stages and is compiled exactly as given, so it must bring its own
// version line and any bend or fog code. When two share a name, the later one wins. A broken
// replacement for "Fallback" makes the whole build fail.
bool Programs::Build(const std::vector<ShaderSource>& replacements) {
    std::vector<ShaderSource> sources = BuiltIn();
    for (const ShaderSource& replacement : replacements) {
        auto it = std::find_if(sources.begin(), sources.end(),
                               [&](const ShaderSource& s) { return s.name == replacement.name; });
        if (it != sources.end()) {
            *it = replacement;
        } else {
            Log::Warning("Render: no built-in shader is named '" + replacement.name + "'");
        }
    }
    const int fallbackIndex = static_cast<int>(ProgramKind::Fallback);
    GLuint fallback = Link(sources[fallbackIndex]);
    if (!fallback) return false;
    programs_[fallbackIndex] = Locate(fallback, true);
    // Relies on Fallback being the last kind: the loop covers all those before it.
    for (int i = 0; i < fallbackIndex; ++i) {
        GLuint id = Link(sources[static_cast<size_t>(i)]);
        if (id) {
            programs_[i] = Locate(id, false);
        } else {
            Log::Warning(sources[static_cast<size_t>(i)].name +
                         ": drawn with the plain-colour fallback");
            // The copy shares the fallback's GL id and carries its fallback flag.
            programs_[i] = programs_[fallbackIndex];
        }
    }
    return true;
}

void Programs::Release() {
    const GLuint fallback = programs_[static_cast<int>(ProgramKind::Fallback)].id;
    for (Program& p : programs_) {
        // A shared id is deleted once, when the loop reaches the fallback's own slot. The id was
        // read beforehand, and each slot is reset after use, so a second Release does nothing.
        if (p.id && (p.id != fallback || &p == &Get(ProgramKind::Fallback))) glDeleteProgram(p.id);
        p = Program{};
    }
}

}  // namespace engine
