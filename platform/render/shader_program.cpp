// Shader variants: compiling, reflecting and binding the GL programs of materials.
#include <algorithm>
#include <cstring>

#include "platform/render/render_device_impl.h"
#include "platform/render/shader_sources.h"

namespace Taleweave::Platform {

namespace {

// This runs during static initialisation, which works because the property table is a
// function-local static, built on the first call from any source file.
const int kMainTexId = ShaderPropertyId("_MainTex");

// Returns the shader object, which the caller must delete, or 0 with the driver's message in log.
// On failure the object is already deleted here.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero and may be 0, so at least one character is
        // kept. Assigning through c_str() drops that zero from the message.
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, info.data());
        log = info.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// "name[0]" and "Block.name" both mean the property "name".
std::string PropertyNameOf(const char* glName) {
    std::string name(glName);
    // The suffix goes first and the block prefix second: "Block.name[0]" becomes "Block.name" and
    // then "name". A name that is nothing but "[0]" is left as it is.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    return name;
}

bool IsSampler(GLenum type) { return type == GL_SAMPLER_2D; }

// A material can hold any integer here. Numbers outside 0 to 10 match no case and give the
// caller's fallback.
GLenum GlFactor(int value, GLenum fallback) {
    switch (static_cast<BlendFactor>(value)) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return fallback;
}

GLenum GlOp(int value, GLenum fallback) {
    switch (static_cast<BlendOp>(value)) {
        case BlendOp::Add: return GL_FUNC_ADD;
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
    }
    return fallback;
}

// The two sources of a property's value: the entry set on a property sheet, which wins, and the
// shader's declaration with its default. Either may be null.
struct Lookup {
    const PropertySheet::Entry* entry = nullptr;
    const ShaderPropertyDefinition* declared = nullptr;
};

// An entry of a kind that has no single number, such as a texture or a list, is passed over in
// favour of the declared default, and 0 is used without a declaration.
float AsFloat(const Lookup& l) {
    if (l.entry != nullptr) {
        if (const float* f = std::get_if<float>(&l.entry->value)) return *f;
        if (const int* i = std::get_if<int>(&l.entry->value)) return static_cast<float>(*i);
        if (const Vector4* v = std::get_if<Vector4>(&l.entry->value)) return v->x;
    }
    return l.declared != nullptr ? l.declared->value.x : 0.0f;
}

// Floats are truncated towards zero, so 2.9 gives 2. A vector entry is not read as an integer; the
// declared default is used instead.
int AsInt(const Lookup& l) {
    if (l.entry != nullptr) {
        if (const int* i = std::get_if<int>(&l.entry->value)) return *i;
        if (const float* f = std::get_if<float>(&l.entry->value)) return static_cast<int>(*f);
    }
    return l.declared != nullptr ? static_cast<int>(l.declared->value.x) : 0;
}

// A lone float fills x and leaves the rest 0, so 0.5 becomes (0.5, 0, 0, 0). An integer entry
// falls through to the declared default.
Vector4 AsVector(const Lookup& l) {
    if (l.entry != nullptr) {
        if (const Vector4* v = std::get_if<Vector4>(&l.entry->value)) return *v;
        if (const float* f = std::get_if<float>(&l.entry->value)) return {*f, 0, 0, 0};
    }
    return l.declared != nullptr ? l.declared->value : Vector4{};
}

}  // namespace

GLuint RenderDevice::Impl::TextureFor(const Texture* texture, const std::string& fallback) const {
    // A texture object without a GL name counts as no texture, so the plain one named by the
    // shader is bound in its place. Names other than "black" and "grey" give white.
    if (texture != nullptr && texture->GlName() != 0) return texture->GlName();
    if (fallback == "black") return black->GlName();
    if (fallback == "grey") return grey->GlName();
    return white->GlName();
}

// Finds or builds the program for the shader with the material's keywords. The cache owns the
// result, so callers must not free the pointer. Null means the variant could not be built.
GpuProgram* RenderDevice::Impl::Program(const Shader& shader, const Material& material) {
    std::vector<std::string> defines;
    for (const std::string& k : material.ShaderKeywords()) {
        // Keywords the shader does not declare are dropped from the key, so that they do not cause
        // a second compile of identical source.
        if (shader.HasKeyword(k)) defines.push_back(k);
    }
    // Sorting makes the key independent of the order in which keywords were enabled. Both orders
    // of SATURATION and BLEND_DARKEN give "Taleweave/Sprite", a newline, then "BLEND_DARKEN
    // SATURATION ".
    std::sort(defines.begin(), defines.end());
    std::string key = shader.Name();
    key += '\n';
    for (const std::string& d : defines) {
        key += d;
        key += ' ';
    }
    const auto found = programs.find(key);
    // The entry may hold null, left by an earlier failure. Returning it means a broken variant is
    // compiled and logged once and not again at every draw.
    if (found != programs.end()) return found->second.get();

    // GLSL ES requires the version directive on the first line, so the defines and the precision
    // text must follow it.
    std::string header = "#version 300 es\n";
    for (const std::string& d : defines) header += "#define " + d + " 1\n";
    header += ShaderSources::kPrecision;
    const std::string vertex =
        header + std::string(ShaderSources::kVertexInputs) + "#line 1\n" + shader.Definition().vertexSource;
    const std::string fragment = header + "#line 1\n" + shader.Definition().fragmentSource;
    // The text after the key's newline is the keyword list with a space at its end, which is
    // removed below before the text goes into messages.
    std::string what =
        "shader \"" + shader.Name() + "\"" + (defines.empty() ? "" : " with " + key.substr(key.find('\n') + 1));
    if (!what.empty() && what.back() == ' ') what.pop_back();

    std::string info;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, info);
    if (vs == 0) {
        log->Error("cannot compile the vertex stage of " + what + ": " + info);
        programs.emplace(key, nullptr);
        return nullptr;
    }
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, info);
    if (fs == 0) {
        glDeleteShader(vs);
        log->Error("cannot compile the fragment stage of " + what + ": " + info);
        programs.emplace(key, nullptr);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at the next link, so they must be set before it. Fixed
    // numbers let one vertex layout serve every program; names the shader does not use do no harm.
    glBindAttribLocation(program, 0, "tw_Position");
    glBindAttribLocation(program, 1, "tw_TexCoord");
    glBindAttribLocation(program, 2, "tw_Color");
    glBindAttribLocation(program, 3, "tw_Color2");
    glLinkProgram(program);
    // The stages are still attached, so GL just marks them here and frees them together with the
    // program. This also covers the failed link below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string linkInfo(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, linkInfo.data());
        log->Error("cannot link " + what + ": " + std::string(linkInfo.c_str()));
        glDeleteProgram(program);
        programs.emplace(key, nullptr);
        return nullptr;
    }

    auto gpu = std::make_unique<GpuProgram>();
    gpu->program = program;
    gpu->viewProjection = glGetUniformLocation(program, "tw_MatrixVP");
    gpu->model = glGetUniformLocation(program, "tw_MatrixM");
    // glUniform1i further down writes to the program in use, so this one has to be current before
    // the samplers get their units.
    state.UseProgram(program);

    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<size_t>(std::max(maxLength, 1)) + 1);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr, &size, &type,
                           name.data());
        const auto index = static_cast<GLuint>(i);
        GLint block = -1;
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        // Uniforms inside a block have no location and are collected by the block loop below.
        if (block != -1) continue;
        // The tw_ uniforms are set by the renderer itself and gl_ names belong to GLSL, so neither
        // is looked up as a material property.
        if (std::strncmp(name.data(), "tw_", 3) == 0 || std::strncmp(name.data(), "gl_", 3) == 0) continue;
        ProgramUniform u;
        u.propertyId = ShaderPropertyId(PropertyNameOf(name.data()));
        u.location = glGetUniformLocation(program, name.data());
        u.type = type;
        u.size = size;
        if (IsSampler(type)) {
            // Units are numbered from 0 in the order the samplers are reported and stay with the
            // program. BindMaterial then just binds textures to those units.
            u.textureUnit = nextUnit++;
            glUniform1i(u.location, u.textureUnit);
        }
        gpu->uniforms.push_back(u);
    }

    GLint blocks = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint b = 0; b < blocks; ++b) {
        ProgramBlock pb;
        pb.index = static_cast<GLuint>(b);
        // The block's index doubles as its binding point, so the blocks of one program do not
        // collide. Programs share these points, which is why BindMaterial binds the ranges again
        // on a full bind.
        pb.binding = static_cast<GLuint>(b);
        glGetActiveUniformBlockiv(program, pb.index, GL_UNIFORM_BLOCK_DATA_SIZE, &pb.dataSize);
        GLint members = 0;
        glGetActiveUniformBlockiv(program, pb.index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &members);
        std::vector<GLint> indices(static_cast<size_t>(std::max(members, 0)));
        if (members > 0)
            glGetActiveUniformBlockiv(program, pb.index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices.data());
        for (GLint idx : indices) {
            const auto ui = static_cast<GLuint>(idx);
            ProgramBlockMember m;
            glGetActiveUniform(program, ui, static_cast<GLsizei>(name.size()), nullptr, &m.size, &m.type, name.data());
            m.propertyId = ShaderPropertyId(PropertyNameOf(name.data()));
            glGetActiveUniformsiv(program, 1, &ui, GL_UNIFORM_OFFSET, &m.offset);
            glGetActiveUniformsiv(program, 1, &ui, GL_UNIFORM_ARRAY_STRIDE, &m.arrayStride);
            glGetActiveUniformsiv(program, 1, &ui, GL_UNIFORM_MATRIX_STRIDE, &m.matrixStride);
            pb.members.push_back(m);
        }
        glUniformBlockBinding(program, pb.index, pb.binding);
        gpu->blocks.push_back(std::move(pb));
    }
    // Counts just the variants that linked; failed ones returned earlier.
    ++stats.variantsCompiled;
    GpuProgram* result = gpu.get();
    programs.emplace(key, std::move(gpu));
    return result;
}

// Uploads the object-to-world matrix unless the program already holds the same one. The program
// must be in use. GL keeps uniform values per program, so the remembered matrix stays right across
// program switches.
void RenderDevice::Impl::LoadModel(GpuProgram& program, const Matrix4x4& model, bool identity) {
    if (program.model < 0) return;
    // With both flags set the matrices need no comparison; the caller must pass identity as true
    // just for an identity matrix.
    if (program.modelLoaded && identity && program.modelIsIdentity) return;
    if (program.modelLoaded && !identity && !program.modelIsIdentity && program.loadedModel == model) return;
    glUniformMatrix4fv(program.model, 1, GL_FALSE, model.m.data());
    program.modelLoaded = true;
    program.modelIsIdentity = identity;
    program.loadedModel = model;
}

// Makes the material's program current and loads its uniforms, textures, blocks and blend state.
// Returns null, leaving the GL state alone apart from a possible compile, when there is no shader
// or its variant failed.
GpuProgram* RenderDevice::Impl::BindMaterial(Material& material, const Texture* mainTextureOverride,
                                             const PropertySheet* properties, const Matrix4x4& viewProjection) {
    const Shader* shader = material.GetShader().get();
    if (shader == nullptr) return nullptr;
    GpuProgram* program = Program(*shader, material);
    if (program == nullptr) return nullptr;
    if (state.Program() != program->program) ++stats.programSwitches;
    state.UseProgram(program->program);
    // The camera matrix is the same for a whole pass, so each program gets it once per stamp. It
    // must come after UseProgram, since the upload goes to the current program.
    if (program->viewProjectionStamp != passStamp) {
        glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, viewProjection.m.data());
        program->viewProjectionStamp = passStamp;
    }
    // When nothing in this key has changed since the last full bind, the GL state still fits and
    // the rest is skipped. The material's version is part of it, so a changed version brings a new
    // bind.
    if (boundProgram == program && boundMaterial == material.Serial() && boundVersion == material.Version() &&
        boundOverride == mainTextureOverride && boundProperties == properties && boundStamp == passStamp) {
        return program;
    }
    ++stats.materialBinds;

    // A value in the passed property sheet beats the material's, and the shader's default comes
    // last. If _Color is red on the material and blue in the sheet, blue is drawn.
    auto lookup = [&](int id) {
        Lookup l;
        if (properties != nullptr) l.entry = properties->Find(id);
        if (l.entry == nullptr) l.entry = material.Properties().Find(id);
        l.declared = shader->FindProperty(id);
        return l;
    };

    for (const ProgramUniform& u : program->uniforms) {
        const Lookup l = lookup(u.propertyId);
        if (IsSampler(u.type)) {
            const Texture* texture = nullptr;
            // The override replaces _MainTex even when the property sheet or the material sets
            // one; other samplers are not affected.
            if (u.propertyId == kMainTexId && mainTextureOverride != nullptr) {
                texture = mainTextureOverride;
            } else if (l.entry != nullptr) {
                if (const auto* t = std::get_if<std::shared_ptr<Texture>>(&l.entry->value)) texture = t->get();
            }
            state.BindTexture(u.textureUnit,
                              TextureFor(texture, l.declared != nullptr ? l.declared->texture : "white"));
            continue;
        }
        // The shorter of the uniform array and the list sets the upload count: an array of 8 with
        // a list of 5 sends 5. A list of the wrong element type sends nothing.
        if (u.size > 1 && l.entry != nullptr) {
            if (const auto* vs = std::get_if<std::vector<Vector4>>(&l.entry->value)) {
                if (u.type == GL_FLOAT_VEC4 && !vs->empty()) {
                    glUniform4fv(u.location, std::min<GLsizei>(u.size, static_cast<GLsizei>(vs->size())),
                                 &vs->front().x);
                }
                continue;
            }
            if (const auto* fs = std::get_if<std::vector<float>>(&l.entry->value)) {
                if (u.type == GL_FLOAT && !fs->empty()) {
                    glUniform1fv(u.location, std::min<GLsizei>(u.size, static_cast<GLsizei>(fs->size())), fs->data());
                }
                continue;
            }
        }
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, AsFloat(l)); break;
            case GL_INT:
            case GL_BOOL: glUniform1i(u.location, AsInt(l)); break;
            case GL_FLOAT_VEC2: {
                const Vector4 v = AsVector(l);
                glUniform2f(u.location, v.x, v.y);
                break;
            }
            case GL_FLOAT_VEC3: {
                const Vector4 v = AsVector(l);
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT_VEC4: {
                const Vector4 v = AsVector(l);
                glUniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            }
            case GL_FLOAT_MAT4: {
                // A declaration holds just a Vector4 as its default, so without a matrix entry the
                // default-constructed matrix is sent.
                Matrix4x4 m;
                if (l.entry != nullptr) {
                    if (const auto* mm = std::get_if<Matrix4x4>(&l.entry->value)) m = *mm;
                }
                glUniformMatrix4fv(u.location, 1, GL_FALSE, m.m.data());
                break;
            }
            default: break;
        }
    }

    // Uniform blocks: filled from the properties and streamed through the ring buffer.
    for (const ProgramBlock& block : program->blocks) {
        if (block.dataSize <= 0 || block.dataSize > maxUboSize) continue;
        // The staging buffer is shared by all blocks, so it is zeroed to keep an earlier block's
        // bytes out of the padding and unset members.
        blockStaging.assign(static_cast<size_t>(block.dataSize), 0);
        uint8_t* base = blockStaging.data();
        const auto room = static_cast<size_t>(block.dataSize);
        auto put = [&](size_t at, const void* data, size_t bytes) {
            // Testing the offset first keeps the unsigned subtraction from wrapping. With 64 bytes
            // of room, 16 bytes at 60 are dropped because just 4 are left.
            if (at <= room && bytes <= room - at) std::memcpy(base + at, data, bytes);
        };
        for (const ProgramBlockMember& m : block.members) {
            const Lookup l = lookup(m.propertyId);
            const auto offset = static_cast<size_t>(std::max(m.offset, 0));
            const auto stride = static_cast<size_t>(std::max(m.arrayStride, 0));
            if (l.entry != nullptr) {
                if (const auto* vs = std::get_if<std::vector<Vector4>>(&l.entry->value)) {
                    const size_t n = std::min(vs->size(), static_cast<size_t>(std::max(m.size, 1)));
                    for (size_t i = 0; i < n; ++i) put(offset + i * (stride != 0 ? stride : 16), &(*vs)[i], 16);
                    continue;
                }
                if (const auto* fs = std::get_if<std::vector<float>>(&l.entry->value)) {
                    const size_t n = std::min(fs->size(), static_cast<size_t>(std::max(m.size, 1)));
                    // Std140 places array elements 16 bytes apart even for floats, so the list
                    // cannot be copied in one piece. Element 3 goes to offset + 48 and fills 4 of
                    // its 16 bytes.
                    for (size_t i = 0; i < n; ++i) put(offset + i * (stride != 0 ? stride : 16), &(*fs)[i], 4);
                    continue;
                }
            }
            if (l.entry == nullptr && l.declared == nullptr) continue;
            switch (m.type) {
                case GL_FLOAT: {
                    const float f = AsFloat(l);
                    put(offset, &f, 4);
                    break;
                }
                case GL_INT: {
                    const int32_t i = AsInt(l);
                    put(offset, &i, 4);
                    break;
                }
                case GL_FLOAT_VEC2:
                case GL_FLOAT_VEC3:
                case GL_FLOAT_VEC4: {
                    const Vector4 v = AsVector(l);
                    // A vec3 writes 12 bytes and not 16, because std140 may place the next scalar
                    // member in the 4 bytes after it.
                    const size_t bytes = m.type == GL_FLOAT_VEC2 ? 8 : (m.type == GL_FLOAT_VEC3 ? 12 : 16);
                    put(offset, &v, bytes);
                    break;
                }
                case GL_FLOAT_MAT4: {
                    if (l.entry == nullptr) break;
                    if (const auto* mm = std::get_if<Matrix4x4>(&l.entry->value)) {
                        const auto ms = static_cast<size_t>(std::max(m.matrixStride, 16));
                        // The matrix is stored column by column, so column c starts at m[c * 4]
                        // and goes to its own stride in the block.
                        for (size_t c = 0; c < 4; ++c) put(offset + c * ms, &mm->m[c * 4], 16);
                    }
                    break;
                }
                default: break;
            }
        }
        const auto align = static_cast<GLintptr>(std::max(uboAlignment, 1));
        // Rounds up to the device's alignment, which glBindBufferRange demands of offsets. With an
        // alignment of 256, offset 100 becomes 256 and offset 256 stays.
        GLintptr at = (uniformRingOffset + align - 1) / align * align;
        if (at + block.dataSize > uniformRingSize) {
            glBindBuffer(GL_UNIFORM_BUFFER, uniformRing);
            // Passing null gives the buffer fresh storage, so draws already issued keep reading
            // the old contents while writing restarts at 0.
            glBufferData(GL_UNIFORM_BUFFER, uniformRingSize, nullptr, GL_STREAM_DRAW);
            at = 0;
        }
        glBindBuffer(GL_UNIFORM_BUFFER, uniformRing);
        glBufferSubData(GL_UNIFORM_BUFFER, at, block.dataSize, blockStaging.data());
        glBindBufferRange(GL_UNIFORM_BUFFER, block.binding, uniformRing, at, block.dataSize);
        uniformRingOffset = at + block.dataSize;
    }

    // Blend state: fixed numbers or integer properties.
    const ShaderRenderState& rs = shader->Definition().state;
    // Resolves a setting in steps: the property's set value, then its declared default, then the
    // fixed number if the shader does not declare the property at all.
    auto setting = [&](const BlendSetting& s) {
        if (s.property.empty()) return s.value;
        const Lookup l = lookup(ShaderPropertyId(s.property));
        return (l.entry != nullptr || l.declared != nullptr) ? AsInt(l) : s.value;
    };
    // A number outside the tables draws as the fixed default of the setting.
    const GLenum source = GlFactor(setting(rs.source), GlFactor(rs.source.value, GL_ONE));
    const GLenum destination = GlFactor(setting(rs.destination), GlFactor(rs.destination.value, GL_ZERO));
    const GLenum op = GlOp(setting(rs.operation), GlOp(rs.operation.value, GL_FUNC_ADD));
    state.Blend(rs.blend, source, destination, op);

    // Records what is now bound for the early return above. A new input that affects the bound
    // state must be added both here and in that test.
    boundProgram = program;
    boundMaterial = material.Serial();
    boundVersion = material.Version();
    boundOverride = mainTextureOverride;
    boundProperties = properties;
    boundStamp = passStamp;
    return program;
}

}  // namespace Taleweave::Platform
