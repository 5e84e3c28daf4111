/*
 * Keeps two process-wide tables, one that turns property names into small integer ids and one that
 * maps shader names to shared Shader objects. Both are built on first use, and the shader table
 * starts with the two built-in definitions. Registering checks a definition, stores it for the
 * life of the process and makes its Shader, which turns the declared property names into ids once.
 * Lookups by material code can then compare integers instead of strings.
 */
#include "platform/render/shader.h"

#include <atomic>
#include <deque>
#include <unordered_map>

#include "platform/render/shader_sources.h"

namespace Taleweave::Platform {

namespace {

struct PropertyNames {
    std::unordered_map<std::string, int> ids;
    // The name of id n is at n - 1. Adding to the end of a deque does not move its elements, so
    // the references ShaderPropertyName returns stay valid as more names come in.
    std::deque<std::string> names;
};

// One per process: a property's id is the same in every shader and material, as GL's names are.
PropertyNames& Properties() {
    static PropertyNames table;
    return table;
}

std::atomic<uint64_t> g_shaderSerial{1};

ShaderPropertyDefinition Prop(std::string name, ShaderPropertyType type, Vector4 value = {},
                              std::string texture = "white") {
    return {std::move(name), type, value, std::move(texture)};
}

// Properties that carry the blend state of both built-ins.
void AddBlendProperties(ShaderDefinition& d) {
    // 5 is SrcAlpha and 10 is OneMinusSrcAlpha, which is ordinary alpha blending; operation 0 is
    // Add. The numbers in d.state repeat these defaults and are the fallback for a property value
    // outside the blend tables.
    d.properties.push_back(Prop("_SrcBlend", ShaderPropertyType::Int, {5, 0, 0, 0}));
    d.properties.push_back(Prop("_DstBlend", ShaderPropertyType::Int, {10, 0, 0, 0}));
    d.properties.push_back(Prop("_BlendOp", ShaderPropertyType::Int, {0, 0, 0, 0}));
    d.state.source = {5, "_SrcBlend"};
    d.state.destination = {10, "_DstBlend"};
    d.state.operation = {0, "_BlendOp"};
}

ShaderDefinition SpriteShader() {
    ShaderDefinition d;
    d.name = "Taleweave/Sprite";
    d.vertexSource = ShaderSources::kSpriteVertex;
    d.fragmentSource = ShaderSources::kSpriteFragment;
    d.properties.push_back(Prop("_MainTex", ShaderPropertyType::Texture, {}, "white"));
    d.properties.push_back(Prop("_MainTex_ST", ShaderPropertyType::Vector, {1, 1, 0, 0}));
    d.properties.push_back(Prop("_Color", ShaderPropertyType::Color, {1, 1, 1, 1}));
    d.properties.push_back(Prop("_Saturation", ShaderPropertyType::Float, {1, 0, 0, 0}));
    AddBlendProperties(d);
    d.keywords = {"SATURATION", "BLEND_MULTIPLY", "BLEND_DARKEN", "BLEND_LIGHTEN"};
    return d;
}

ShaderDefinition ColorShader() {
    ShaderDefinition d;
    d.name = "Taleweave/Color";
    d.vertexSource = ShaderSources::kColorVertex;
    d.fragmentSource = ShaderSources::kColorFragment;
    d.properties.push_back(Prop("_Color", ShaderPropertyType::Color, {1, 1, 1, 1}));
    AddBlendProperties(d);
    return d;
}

struct Registry {
    // Each Shader keeps a raw pointer to its definition, so definitions must stay where they are
    // when others are added. A vector would move them as it grows.
    std::deque<ShaderDefinition> definitions;
    std::unordered_map<std::string, std::shared_ptr<Shader>> shaders;
    std::vector<std::string> order;

    // The built-ins go in before any caller sees the table, so even a first call to Register is
    // refused if it reuses one of their names.
    Registry() {
        Add(SpriteShader());
        Add(ColorShader());
    }

    void Add(ShaderDefinition definition) {
        definitions.push_back(std::move(definition));
        // The argument has been moved from by now, so the name and the Shader's pointer must come
        // from the stored copy.
        const ShaderDefinition& stored = definitions.back();
        shaders.emplace(stored.name, std::make_shared<Shader>(&stored));
        order.push_back(stored.name);
    }
};

// One per process: the shaders are found by name from anywhere, as content names them.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

int ShaderPropertyId(std::string_view name) {
    PropertyNames& table = Properties();
    const auto found = table.ids.find(std::string(name));
    if (found != table.ids.end()) return found->second;
    // Ids count up from 1 in the order names are first asked for, so 0 is not the id of any
    // property. With 12 names known, a new one gets id 13.
    const int id = static_cast<int>(table.names.size()) + 1;
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id);
    return id;
}

const std::string& ShaderPropertyName(int id) {
    static const std::string kEmpty;
    const PropertyNames& table = Properties();
    if (id < 1 || static_cast<size_t>(id) > table.names.size()) return kEmpty;
    return table.names[static_cast<size_t>(id - 1)];
}

bool ShaderRegistry::Register(ShaderDefinition definition, std::string* error) {
    auto fail = [&](std::string text) {
        if (error != nullptr) *error = std::move(text);
        return false;
    };
    if (definition.name.empty()) return fail("a shader needs a name");
    Registry& registry = TheRegistry();
    if (registry.shaders.count(definition.name) != 0) {
        return fail("the shader \"" + definition.name + "\" is already registered");
    }
    // Compares each property with those before it. Two of one name would share an id, and
    // FindProperty would reach just the first.
    for (size_t i = 0; i < definition.properties.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (definition.properties[i].name == definition.properties[j].name) {
                return fail("the shader \"" + definition.name + "\" declares \"" + definition.properties[i].name +
                            "\" twice");
            }
        }
    }
    registry.Add(std::move(definition));
    return true;
}

bool ShaderRegistry::Contains(std::string_view name) { return TheRegistry().shaders.count(std::string(name)) != 0; }

std::vector<std::string> ShaderRegistry::Names() { return TheRegistry().order; }

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    Registry& registry = TheRegistry();
    const auto found = registry.shaders.find(std::string(name));
    return found == registry.shaders.end() ? nullptr : found->second;
}

Shader::Shader(const ShaderDefinition* definition) : definition_(definition), serial_(g_shaderSerial++) {
    // The ids must be in declaration order, because FindProperty uses a position in this list as
    // the index into the definition's properties.
    propertyIds_.reserve(definition_->properties.size());
    for (const ShaderPropertyDefinition& p : definition_->properties) propertyIds_.push_back(ShaderPropertyId(p.name));
}

const ShaderPropertyDefinition* Shader::FindProperty(int id) const {
    for (size_t i = 0; i < propertyIds_.size(); ++i) {
        if (propertyIds_[i] == id) return &definition_->properties[i];
    }
    return nullptr;
}

std::vector<std::string> Shader::TexturePropertyNames() const {
    std::vector<std::string> names;
    for (const ShaderPropertyDefinition& p : definition_->properties) {
        if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
    }
    return names;
}

bool Shader::HasKeyword(std::string_view keyword) const {
    for (const std::string& k : definition_->keywords) {
        if (k == keyword) return true;
    }
    return false;
}

}  // namespace Taleweave::Platform
