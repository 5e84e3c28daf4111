#pragma once
// Shaders found by name. A ShaderDefinition is GLSL ES 3.00 source built into the program (the
// libraries' shaders/ files, embedded at build time by tw_shaders; never loaded from data)
// registered under a name, with the properties it declares (name, kind, default), the
// keywords it compiles variants for and its render state (blend factors and operation, fixed
// or read from integer properties; render queue). Shader::Find gives the one Shader object of
// a registered name; the render device compiles one program per keyword set the first time it
// is drawn with it, each enabled keyword becoming a #define.
//
// GLSL conventions: the sources start after "#version 300 es" and the keyword defines. Vertex
// shaders get the attributes tw_Position (vec3), tw_TexCoord (vec2), tw_Color (vec4) and, when
// they declare it, tw_Color2 (vec4; a mesh's second colours, see Mesh) and
// the uniforms tw_MatrixVP (view-projection of the camera) and tw_MatrixM (object to world).
// Both stages get "precision highp float;" (these declarations are shaders/precision.glsl and
// shaders/vertex_inputs.glsl). Properties are uniforms of the same names; vector
// and float arrays may live in a std140 uniform block holding an array of the property's name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

// The numeric id of a property name, the same for every shader and material of the process.
int ShaderPropertyId(std::string_view name);
// The name of an id given by ShaderPropertyId; empty for an unknown id.
const std::string& ShaderPropertyName(int id);

enum class ShaderPropertyType { Int, Float, Vector, Color, Matrix, Texture, VectorArray, FloatArray };

// Blend factors, numbered as the content's integer blend properties number them.
enum class BlendFactor : int {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

// Blend operations, numbered likewise.
enum class BlendOp : int { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };

// Render queues: lower draws first.
inline constexpr int kRenderQueueBackground = 1000;
inline constexpr int kRenderQueueGeometry = 2000;
inline constexpr int kRenderQueueTransparent = 3000;
inline constexpr int kRenderQueueOverlay = 4000;

// A property a shader declares. Textures default to "white", "black" or "grey" (the device's
// built-in plain textures); other kinds to `value` (an int is value.x truncated).
struct ShaderPropertyDefinition {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 value;
    std::string texture = "white";
};

// One blend setting: a fixed number, or the integer property of that name when `property` is
// set (its default comes from the property's declaration).
struct BlendSetting {
    int value = 0;
    std::string property;
};

struct ShaderRenderState {
    bool blend = true;
    BlendSetting source{static_cast<int>(BlendFactor::SrcAlpha), {}};
    BlendSetting destination{static_cast<int>(BlendFactor::OneMinusSrcAlpha), {}};
    BlendSetting operation{static_cast<int>(BlendOp::Add), {}};
    int queue = kRenderQueueTransparent;
};

struct ShaderDefinition {
    std::string name;
    std::string vertexSource;
    std::string fragmentSource;
    std::vector<ShaderPropertyDefinition> properties;
    // Keywords that select variants; a keyword enabled on a material that is not listed here
    // is kept on the material but compiles no variant of its own.
    std::vector<std::string> keywords;
    ShaderRenderState state;
};

// The process-wide table of shader sources by name. The built-in shaders are registered on
// first use: "Taleweave/Sprite" (texture x vertex colour x _Color, _MainTex_ST, the keyword
// SATURATION with _Saturation, and BLEND_MULTIPLY, BLEND_DARKEN, BLEND_LIGHTEN; blend from
// "_SrcBlend", "_DstBlend", "_BlendOp") and "Taleweave/Color" (vertex colour x _Color, same
// blend properties).
class ShaderRegistry {
public:
    // Adds a definition. Refused (false, with `error` set) for an empty name, a name already
    // registered, or a property declared twice.
    static bool Register(ShaderDefinition definition, std::string* error = nullptr);
    static bool Contains(std::string_view name);
    static std::vector<std::string> Names();
};

class Shader {
public:
    // The shader registered under `name`; null when there is none. The same object for every
    // call with that name.
    static std::shared_ptr<Shader> Find(std::string_view name);

    const std::string& Name() const { return definition_->name; }
    const ShaderDefinition& Definition() const { return *definition_; }
    int RenderQueue() const { return definition_->state.queue; }

    bool HasProperty(std::string_view name) const { return FindProperty(ShaderPropertyId(name)) != nullptr; }
    bool HasProperty(int id) const { return FindProperty(id) != nullptr; }
    // The declaration of a property id; null when the shader does not declare it.
    const ShaderPropertyDefinition* FindProperty(int id) const;
    // Names of the declared texture properties, in declaration order.
    std::vector<std::string> TexturePropertyNames() const;
    bool HasKeyword(std::string_view keyword) const;

    // Serial number, unique in the process.
    uint64_t Serial() const { return serial_; }

    explicit Shader(const ShaderDefinition* definition);

private:
    const ShaderDefinition* definition_;
    std::vector<int> propertyIds_;  // parallel to definition_->properties
    uint64_t serial_;
};

}  // namespace Taleweave::Platform
