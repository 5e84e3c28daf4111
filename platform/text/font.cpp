#include "platform/text/font.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

namespace Taleweave::Platform {

namespace {

// A whole file mapped read-only: its pages load as the glyphs read them, and the system may
// drop them again, where a copy in memory would hold the whole file (a CJK collection is some
// 20 MB) for the app's run.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(data_, size_);
    }
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedFile& operator=(MappedFile&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    // The file mapped, or the reason it cannot be: no regular file, empty, over `maxBytes`, or
    // not readable.
    static MappedFile Open(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string* error) {
        MappedFile mapped;
        // Without blocking, so that a FIFO of that name is refused rather than waited on.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            *error =
                errno == ENOENT ? "no font file at " + path.string() : "cannot read the font file " + path.string();
            return mapped;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            *error = "no font file at " + path.string();
        } else if (info.st_size <= 0) {
            *error = "the font " + path.filename().string() + " is empty";
        } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
            *error = "the font file " + path.string() + " is too large";
        } else {
            const auto size = static_cast<std::size_t>(info.st_size);
            void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                *error = "cannot read the font file " + path.string();
            } else {
                mapped.data_ = data;
                mapped.size_ = size;
            }
        }
        ::close(fd);
        return mapped;
    }

    const std::uint8_t* Data() const { return static_cast<const std::uint8_t*>(data_); }
    std::size_t Size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

struct Font::Impl {
    // Both libraries read the face from one of these: a mapped file, or bytes given in memory.
    MappedFile mapped;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::string name;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    hb_buffer_t* buffer = nullptr;
    int ftSize = 0;  // the pixel size FreeType is set to
    int hbSize = 0;  // and HarfBuzz

    ~Impl() {
        if (buffer != nullptr) hb_buffer_destroy(buffer);
        if (hbFont != nullptr) hb_font_destroy(hbFont);
        if (hbFace != nullptr) hb_face_destroy(hbFace);
        if (blob != nullptr) hb_blob_destroy(blob);
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    bool SetFreeTypeSize(int size) {
        if (ftSize == size) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
        ftSize = size;
        return true;
    }

    void SetHarfBuzzSize(int size) {
        if (hbSize == size) return;
        // 26.6 fixed point, so that positions come out in 1/64 pixel.
        hb_font_set_scale(hbFont, size * 64, size * 64);
        hb_font_set_ppem(hbFont, static_cast<unsigned>(size), static_cast<unsigned>(size));
        hbSize = size;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Font::~Font() = default;

int Font::ClampPixelSize(int pixelSize) { return std::clamp(pixelSize, kMinFontPixelSize, kMaxFontPixelSize); }

Font::Created Font::FromFile(const std::filesystem::path& path) {
    std::string error;
    MappedFile mapped = MappedFile::Open(path, kMaxFontFileBytes, &error);
    if (mapped.Data() == nullptr) return {nullptr, std::move(error)};
    auto impl = std::make_unique<Impl>();
    impl->data = mapped.Data();
    impl->size = mapped.Size();
    impl->mapped = std::move(mapped);
    return Open(std::move(impl), path.filename().string());
}

Font::Created Font::FromMemory(std::vector<std::uint8_t> bytes, std::string name) {
    if (bytes.empty()) return {nullptr, "the font " + name + " is empty"};
    if (bytes.size() > kMaxFontFileBytes) return {nullptr, "the font " + name + " is too large"};
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->data = impl->bytes.data();
    impl->size = impl->bytes.size();
    return Open(std::move(impl), std::move(name));
}

Font::Created Font::Open(std::unique_ptr<Impl> impl, std::string name) {
    if (FT_Init_FreeType(&impl->library) != 0) return {nullptr, "FreeType cannot start"};
    if (FT_New_Memory_Face(impl->library, impl->data, static_cast<FT_Long>(impl->size), 0, &impl->face) != 0) {
        impl->face = nullptr;
        return {nullptr, "the font " + name + " cannot be read"};
    }
    if ((impl->face->face_flags & FT_FACE_FLAG_SCALABLE) == 0) {
        return {nullptr, "the font " + name + " is not scalable"};
    }
    impl->blob = hb_blob_create(reinterpret_cast<const char*>(impl->data), static_cast<unsigned>(impl->size),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    impl->hbFace = hb_face_create(impl->blob, 0);
    impl->hbFont = hb_font_create(impl->hbFace);
    impl->buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(impl->buffer)) return {nullptr, "HarfBuzz cannot start"};

    std::string family = impl->face->family_name != nullptr ? impl->face->family_name : "";
    const std::string style = impl->face->style_name != nullptr ? impl->face->style_name : "";
    if (!family.empty() && !style.empty()) family += " " + style;
    impl->name = family.empty() ? std::move(name) : std::move(family);
    return {std::shared_ptr<Font>(new Font(std::move(impl))), {}};
}

const std::string& Font::Name() const { return impl_->name; }

FontMetrics Font::Metrics(int pixelSize) const {
    const int size = ClampPixelSize(pixelSize);
    FontMetrics m;
    if (!impl_->SetFreeTypeSize(size)) return m;
    const FT_Size_Metrics& sm = impl_->face->size->metrics;
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    m.descender = static_cast<float>(sm.descender) / 64.0f;
    m.lineHeight = static_cast<float>(sm.height) / 64.0f;
    if (m.lineHeight <= 0.0f) m.lineHeight = m.ascender - m.descender;
    return m;
}

std::vector<ShapedGlyph> Font::Shape(std::string_view utf8, int pixelSize) const {
    std::vector<ShapedGlyph> out;
    if (utf8.empty()) return out;
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max())) utf8 = utf8.substr(0, 1u << 30);
    const int size = ClampPixelSize(pixelSize);
    impl_->SetHarfBuzzSize(size);
    hb_buffer_t* buffer = impl_->buffer;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(impl_->hbFont, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(count);
    float penX = 0.0f;
    float penY = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.glyph = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.x = penX + static_cast<float>(pos[i].x_offset) / 64.0f;
        g.y = penY + static_cast<float>(pos[i].y_offset) / 64.0f;
        g.advance = static_cast<float>(pos[i].x_advance) / 64.0f;
        penX += g.advance;
        penY += static_cast<float>(pos[i].y_advance) / 64.0f;
        out.push_back(g);
    }
    return out;
}

GlyphBitmap Font::Render(std::uint32_t glyph, int pixelSize) const {
    GlyphBitmap out;
    const int size = ClampPixelSize(pixelSize);
    if (!impl_->SetFreeTypeSize(size)) return out;
    FT_Face face = impl_->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return out;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0 || bitmap.pitch < 0) {
        return out;
    }
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy_n(src, out.width, out.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width));
    }
    return out;
}

std::uint32_t Font::GlyphIndex(char32_t codePoint) const {
    return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(codePoint));
}

float Font::GlyphAdvance(std::uint32_t glyph, int pixelSize) const {
    if (!impl_->SetFreeTypeSize(ClampPixelSize(pixelSize))) return 0.0f;
    if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return 0.0f;
    return static_cast<float>(impl_->face->glyph->advance.x) / 64.0f;
}

}  // namespace Taleweave::Platform
