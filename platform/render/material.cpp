#include "platform/render/material.h"

#include <algorithm>
#include <atomic>

#include "platform/render/texture.h"

namespace Taleweave::Platform {

namespace {

std::atomic<uint64_t> g_materialSerial{1};

const int kMainTex = ShaderPropertyId("_MainTex");
const int kColor = ShaderPropertyId("_Color");

}  // namespace

// ---- PropertySheet ----

const PropertySheet::Entry* PropertySheet::Find(int id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

void PropertySheet::Set(int id, ShaderPropertyType type, Value value) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            e.type = type;
            e.value = std::move(value);
            return;
        }
    }
    entries_.push_back({id, type, std::move(value)});
}

void PropertySheet::AssignVectorArray(int id, std::span<const Vector4> values) {
    for (Entry& e : entries_) {
        if (e.id != id) continue;
        e.type = ShaderPropertyType::VectorArray;
        if (auto* array = std::get_if<std::vector<Vector4>>(&e.value)) {
            array->assign(values.begin(), values.end());
        } else {
            e.value = std::vector<Vector4>(values.begin(), values.end());
        }
        return;
    }
    entries_.push_back({id, ShaderPropertyType::VectorArray, std::vector<Vector4>(values.begin(), values.end())});
}

// ---- Material ----

Material::Identity::Identity() : serial(g_materialSerial++) {}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    shader_ = std::move(shader);
    Changed();
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    return shader_ ? shader_->TexturePropertyNames() : std::vector<std::string>{};
}

void Material::SetInt(int id, int value) {
    properties_.SetInt(id, value);
    Changed();
}
void Material::SetFloat(int id, float value) {
    properties_.SetFloat(id, value);
    Changed();
}
void Material::SetVector(int id, Vector4 value) {
    properties_.SetVector(id, value);
    Changed();
}
void Material::SetColor(int id, Color value) {
    properties_.SetColor(id, value);
    Changed();
}
void Material::SetTexture(int id, std::shared_ptr<Texture> value) {
    properties_.SetTexture(id, std::move(value));
    Changed();
}

int Material::GetInt(int id) const {
    if (const auto* e = properties_.Find(id)) {
        if (const int* i = std::get_if<int>(&e->value)) return *i;
        if (const float* f = std::get_if<float>(&e->value)) return static_cast<int>(*f);
    }
    if (const auto* d = Declared(id)) return static_cast<int>(d->value.x);
    return 0;
}

float Material::GetFloat(int id) const {
    if (const auto* e = properties_.Find(id)) {
        if (const float* f = std::get_if<float>(&e->value)) return *f;
        if (const int* i = std::get_if<int>(&e->value)) return static_cast<float>(*i);
    }
    if (const auto* d = Declared(id)) return d->value.x;
    return 0.0f;
}

Vector4 Material::GetVector(int id) const {
    if (const auto* e = properties_.Find(id)) {
        if (const Vector4* v = std::get_if<Vector4>(&e->value)) return *v;
    }
    if (const auto* d = Declared(id)) return d->value;
    return {};
}

Color Material::GetColor(int id) const {
    if (const auto* e = properties_.Find(id)) {
        if (const Vector4* v = std::get_if<Vector4>(&e->value)) return Color::FromVector(*v);
    }
    if (const auto* d = Declared(id)) return Color::FromVector(d->value);
    return Color::White();
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
    if (const auto* e = properties_.Find(id)) {
        if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&e->value)) return *t;
    }
    return nullptr;
}

std::shared_ptr<Texture> Material::MainTexture() const { return GetTexture(kMainTex); }
void Material::SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTex, std::move(texture)); }
Color Material::MainColor() const { return GetColor(kColor); }
void Material::SetMainColor(Color color) { SetColor(kColor, color); }

void Material::SetTextureScaleOffset(std::string_view textureName, Vector4 scaleOffset) {
    SetVector(std::string(textureName) + "_ST", scaleOffset);
}

void Material::EnableKeyword(std::string_view keyword) {
    if (keyword.empty() || IsKeywordEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
    Changed();
}

void Material::DisableKeyword(std::string_view keyword) {
    const auto before = keywords_.size();
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
    if (keywords_.size() != before) Changed();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

int Material::RenderQueue() const {
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->RenderQueue() : kRenderQueueGeometry;
}

}  // namespace Taleweave::Platform
