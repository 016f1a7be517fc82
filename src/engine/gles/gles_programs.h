#pragma once
// The device's shader programs, one per kind of thing it draws: the world
// shader (every mesh: texture x colour, the bend ahead, fog, rim flash,
// emission), the billboard shader (particles and trails, bent and fogged
// alike), the sky, the UI, the glow's passes (bright-pass, blur down, the
// final composite that adds the glow levels; with the edge filter, alone or in
// the composite), and a plain-colour fallback that any program that fails to
// build is replaced by.

#include <GLES3/gl3.h>

#include <map>
#include <string>
#include <vector>

namespace engine {

// A program's source by name; tests and tools may replace a built-in one.
struct ShaderSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// World draws texture x colour with bend and fog; WorldEffects adds the rim
// flash, emission and the key light, for the few surfaces that use them.
enum class ProgramKind {
    World,
    WorldEffects,
    Billboard,
    Sky,
    Ui,
    GlowBright,
    GlowDown,
    Composite,
    EdgeFilter,
    CompositeEdges,  // the composite with the edge filter
    Fallback
};
inline constexpr int kProgramKinds = static_cast<int>(ProgramKind::Fallback) + 1;

// Vertex attribute slots shared by every program and vertex layout.
namespace attrib {
inline constexpr GLuint kPosition = 0;
inline constexpr GLuint kNormal = 1;
inline constexpr GLuint kUv = 2;
inline constexpr GLuint kColor = 3;  // a vertex's colour (billboards, UI)
// Per-instance data of the world shader.
inline constexpr GLuint kModel = 4;  // four columns: 4..7
inline constexpr GLuint kTint = 8;
inline constexpr GLuint kRim = 9;        // rgb colour, a = power
inline constexpr GLuint kEmission = 10;  // rgb colour, a = lit (1) or unlit (0)
inline constexpr GLuint kSwerve = 11;    // x, y bend
inline constexpr GLuint kPulse = 12;     // rgb flare colour, times the frame's pulse
}  // namespace attrib

// How strongly "_SwerveX"/"_SwerveY" bend a vertex d units ahead of the
// camera: offset = swerve * d² * this. A bend of 0.2 moves a vertex about 4
// units at 100 ahead and 36 at 300.
inline constexpr float kBendScale = 0.002f;

struct Program {
    GLuint id = 0;
    bool fallback = false;  // built from the plain-colour source
    GLint viewProjection = -1, cameraPosition = -1, cameraForward = -1;
    GLint fogMode = -1, fogColor = -1, fogParams = -1;
    GLint ambient = -1, mainTex = -1, color = -1, swerve = -1, inverseViewProjection = -1;
    GLint topColor = -1, horizonColor = -1, bottomColor = -1, skyMode = -1;
    GLint screen = -1, pulse = -1, textured = -1, fogHeight = -1;
    GLint source = -1, glow = -1, texel = -1, threshold = -1, strength = -1;
};

class Programs {
  public:
    // Builds every program; a source that does not compile or link logs
    // "<name>: <driver's log>" and its kind draws with the fallback.
    // False only when not even the fallback builds.
    bool Build(const std::vector<ShaderSource>& replacements);
    void Release();
    const Program& Get(ProgramKind kind) const { return programs_[static_cast<int>(kind)]; }

    static std::vector<ShaderSource> BuiltIn();

  private:
    Program programs_[kProgramKinds];
};

}  // namespace engine
