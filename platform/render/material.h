#pragma once
// Material: a shader with property values (int, float, vector, colour, matrix, texture and
// vector or float arrays, by name or by ShaderPropertyId) and enabled keywords. Values that
// a material does not set fall back to the shader's declared defaults when drawn. Copying a
// material gives an independent material with the same shader, values and keywords.
// MaterialPropertyBlock: values that override a material's for one renderer or one draw.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/render/shader.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

class Texture;

// A set of property values keyed by property id, in the order they were first set.
class PropertySheet {
public:
    using Value = std::variant<int, float, Vector4, Matrix4x4, std::shared_ptr<Texture>, std::vector<Vector4>,
                               std::vector<float>>;
    struct Entry {
        int id = 0;
        ShaderPropertyType type = ShaderPropertyType::Float;
        Value value;
    };

    void SetInt(int id, int value) { Set(id, ShaderPropertyType::Int, value); }
    void SetFloat(int id, float value) { Set(id, ShaderPropertyType::Float, value); }
    void SetVector(int id, Vector4 value) { Set(id, ShaderPropertyType::Vector, value); }
    void SetColor(int id, Color value) { Set(id, ShaderPropertyType::Color, value.ToVector()); }
    void SetTexture(int id, std::shared_ptr<Texture> value) { Set(id, ShaderPropertyType::Texture, std::move(value)); }
    void SetVectorArray(int id, std::vector<Vector4> values) {
        Set(id, ShaderPropertyType::VectorArray, std::move(values));
    }
    // Copies `values` into the array already under `id`, reusing its storage: setting an array
    // of the same size again allocates nothing.
    void AssignVectorArray(int id, std::span<const Vector4> values);

    const Entry* Find(int id) const;
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    void Set(int id, ShaderPropertyType type, Value value);
    std::vector<Entry> entries_;
};

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    const std::shared_ptr<Shader>& GetShader() const { return shader_; }
    // Gives the material another shader; values and keywords stay.
    void SetShader(std::shared_ptr<Shader> shader);

    bool HasProperty(std::string_view name) const { return shader_ && shader_->HasProperty(name); }
    bool HasProperty(int id) const { return shader_ && shader_->HasProperty(id); }
    // The shader's texture property names, in declaration order.
    std::vector<std::string> GetTexturePropertyNames() const;

    void SetInt(std::string_view name, int value) { SetInt(ShaderPropertyId(name), value); }
    void SetInt(int id, int value);
    void SetFloat(std::string_view name, float value) { SetFloat(ShaderPropertyId(name), value); }
    void SetFloat(int id, float value);
    void SetVector(std::string_view name, Vector4 value) { SetVector(ShaderPropertyId(name), value); }
    void SetVector(int id, Vector4 value);
    void SetColor(std::string_view name, Color value) { SetColor(ShaderPropertyId(name), value); }
    void SetColor(int id, Color value);
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        SetTexture(ShaderPropertyId(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<Texture> value);

    // Values as drawn: the material's own, else the shader's default, else zero (white for a
    // colour, none for a texture).
    int GetInt(std::string_view name) const { return GetInt(ShaderPropertyId(name)); }
    int GetInt(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(ShaderPropertyId(name)); }
    float GetFloat(int id) const;
    Vector4 GetVector(std::string_view name) const { return GetVector(ShaderPropertyId(name)); }
    Vector4 GetVector(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(ShaderPropertyId(name)); }
    Color GetColor(int id) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(ShaderPropertyId(name)); }
    std::shared_ptr<Texture> GetTexture(int id) const;

    // "_MainTex" and "_Color".
    std::shared_ptr<Texture> MainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture);
    Color MainColor() const;
    void SetMainColor(Color color);
    // "<name>_ST": texture scale (x, y) and offset (z, w).
    void SetTextureScaleOffset(std::string_view textureName, Vector4 scaleOffset);

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Enabled keywords in the order they were enabled.
    const std::vector<std::string>& ShaderKeywords() const { return keywords_; }

    // The render queue: the shader's unless set (-1 restores the shader's).
    int RenderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    const PropertySheet& Properties() const { return properties_; }
    // Unique per material object in the process (copies get their own).
    uint64_t Serial() const { return identity_.serial; }
    // Raised by every change, so that a drawer knows when to upload again.
    uint64_t Version() const { return identity_.version; }

private:
    // The material's serial and the version of its values: a copy gets a serial of its own and
    // starts at version 1; taking another material's values is a change.
    struct Identity {
        Identity();
        Identity(const Identity& /*other*/) : Identity() {}
        Identity& operator=(const Identity& other) {
            if (this != &other) ++version;
            return *this;
        }
        ~Identity() = default;

        uint64_t serial;
        uint64_t version = 1;
    };

    void Changed() { ++identity_.version; }
    const ShaderPropertyDefinition* Declared(int id) const { return shader_ ? shader_->FindProperty(id) : nullptr; }

    std::shared_ptr<Shader> shader_;
    PropertySheet properties_;
    std::vector<std::string> keywords_;
    int renderQueue_ = -1;
    Identity identity_;
};

class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, Color value) { sheet_.SetColor(ShaderPropertyId(name), value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        sheet_.SetTexture(ShaderPropertyId(name), std::move(value));
    }
    void SetVectorArray(std::string_view name, std::vector<Vector4> values) {
        sheet_.SetVectorArray(ShaderPropertyId(name), std::move(values));
    }
    void SetColor(int id, Color value) { sheet_.SetColor(id, value); }
    void SetTexture(int id, std::shared_ptr<Texture> value) { sheet_.SetTexture(id, std::move(value)); }
    void SetVectorArray(int id, std::vector<Vector4> values) { sheet_.SetVectorArray(id, std::move(values)); }
    void AssignVectorArray(int id, std::span<const Vector4> values) { sheet_.AssignVectorArray(id, values); }

    bool Empty() const { return sheet_.Empty(); }
    void Clear() { sheet_.Clear(); }
    const PropertySheet& Sheet() const { return sheet_; }

private:
    PropertySheet sheet_;
};

}  // namespace Taleweave::Platform
