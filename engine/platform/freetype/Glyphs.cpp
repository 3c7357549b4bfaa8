#include "engine/platform/Glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"

namespace qel::platform {

namespace {

// Faces of Chinese coverage are preferred, so that the game's face names find a CJK face.
constexpr const char* kLanguage = "zh-cn";
// Slant of an oblique made from an upright face, as a shear of x by y.
constexpr double kObliqueShear = 0.2;

// One FreeType library for all open faces: made with the first face, freed with the last.
FT_Library shared_library = nullptr;
int shared_library_users = 0;

FT_Library AcquireLibrary() {
    if (shared_library == nullptr && FT_Init_FreeType(&shared_library) != 0) {
        shared_library = nullptr;
        return nullptr;
    }
    ++shared_library_users;
    return shared_library;
}

void ReleaseLibrary() {
    if (--shared_library_users > 0) return;
    FT_Done_FreeType(shared_library);
    shared_library = nullptr;
}

// Font files mapped once each, however many faces (sizes, styles) are opened from them: the faces
// read their file from memory. A mapping is undone with the last face that uses it.
struct MappedFile {
    void* data = nullptr;
    size_t size = 0;
    int users = 0;
};
std::map<std::string, MappedFile> mapped_files;

const MappedFile* AcquireMapping(const std::string& path) {
    auto found = mapped_files.find(path);
    if (found != mapped_files.end()) {
        ++found->second.users;
        return &found->second;
    }
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return nullptr;
    struct stat status {};
    void* data = MAP_FAILED;
    if (fstat(file, &status) == 0 && status.st_size > 0)
        data = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, file, 0);
    close(file);
    if (data == MAP_FAILED) return nullptr;
    MappedFile& mapping = mapped_files[path];
    mapping = MappedFile{data, size_t(status.st_size), 1};
    return &mapping;
}

void ReleaseMapping(const std::string& path) {
    auto found = mapped_files.find(path);
    if (found == mapped_files.end() || --found->second.users > 0) return;
    munmap(found->second.data, found->second.size);
    mapped_files.erase(found);
}

// A fontconfig pattern that is destroyed at the end of its scope.
class Pattern {
public:
    explicit Pattern(FcPattern* pattern) : pattern_(pattern) {}
    ~Pattern() {
        if (pattern_ != nullptr) FcPatternDestroy(pattern_);
    }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    FcPattern* Get() const { return pattern_; }

private:
    FcPattern* pattern_;
};

// What fontconfig found for a request: the file and how to make the face look as asked.
struct FaceMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;
    bool transform = false;
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    // The face fontconfig matched first, when it had no Chinese glyphs and was passed over.
    std::string rejected_family;
    bool has_chinese = true;
};

FT_Fixed ToFixed(double value) { return static_cast<FT_Fixed>(value * 0x10000); }

std::string FamilyOf(FcPattern* font) {
    FcChar8* text = nullptr;
    return FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch ? reinterpret_cast<const char*>(text)
                                                                           : std::string();
}

bool FillMatch(const GlyphFaceRequest& request, FcPattern* found, FaceMatch& match) {
    FcChar8* text = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &text) != FcResultMatch) return false;
    match.file = reinterpret_cast<const char*>(text);
    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
    match.family = FamilyOf(found);

    // The configuration marks faces it wants emboldened or slanted; a face that lacks the asked
    // style is synthesised even where the configuration says nothing.
    FcBool embolden = FcFalse;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
        match.embolden = embolden != FcFalse;
    else
        match.embolden = request.bold && weight < FC_WEIGHT_DEMIBOLD;

    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
        match.matrix = FT_Matrix{ToFixed(matrix->xx), ToFixed(matrix->xy), ToFixed(matrix->yx), ToFixed(matrix->yy)};
    }
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    if (request.italic && slant == FC_SLANT_ROMAN) {
        // Slanting comes after any transformation the configuration asks for.
        match.matrix.xy += FT_MulFix(match.matrix.xx, ToFixed(kObliqueShear));
        match.matrix.yy += FT_MulFix(match.matrix.yx, ToFixed(kObliqueShear));
    }
    match.transform = match.matrix.xx != 0x10000 || match.matrix.xy != 0 || match.matrix.yx != 0 ||
                      match.matrix.yy != 0x10000;
    return true;
}


// Characters every Chinese face has; a face without them draws the story's text as nothing.
constexpr FcChar32 kChineseProbe[] = {0x4E00, 0x4E2D, 0x6587, 0x7684, 0x662F};

bool CoversChinese(FcPattern* font) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr) return false;
    for (FcChar32 c : kChineseProbe)
        if (!FcCharSetHasChar(charset, c)) return false;
    return true;
}

// The request as a configured fontconfig pattern; with_language adds the preference for faces of
// Chinese coverage, with_charset requires the probe characters.
FcPattern* MakePattern(const GlyphFaceRequest& request, bool with_language, bool with_charset) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (!request.face.empty()) {
        std::string family = EncodeUtf8(request.face);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (with_language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(kLanguage));
    if (with_charset) {
        FcCharSet* charset = FcCharSetCreate();
        for (FcChar32 c : kChineseProbe) FcCharSetAddChar(charset, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        FcCharSetDestroy(charset);
    }
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.height);
    if (!FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcPatternDestroy(pattern);
        return nullptr;
    }
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool SameFamily(const std::string& a, const std::string& b) {
    return !a.empty() && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()),
                                            reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
}

// The best installed face that covers the probe characters, prepared for the request; null when
// no face does.
FcPattern* MatchChineseFace(const GlyphFaceRequest& request) {
    Pattern pattern(MakePattern(request, true, true));
    if (pattern.Get() == nullptr) return nullptr;
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern.Get(), FcFalse, nullptr, &result);
    if (fonts == nullptr) return nullptr;
    FcPattern* found = nullptr;
    for (int i = 0; i < fonts->nfont && found == nullptr; ++i) {
        if (CoversChinese(fonts->fonts[i])) found = FcFontRenderPrepare(nullptr, pattern.Get(), fonts->fonts[i]);
    }
    FcFontSetDestroy(fonts);
    return found;
}

FcPattern* MatchPlain(const GlyphFaceRequest& request, bool with_language) {
    Pattern pattern(MakePattern(request, with_language, false));
    if (pattern.Get() == nullptr) return nullptr;
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern.Get(), &result);
}

bool MatchFace(const GlyphFaceRequest& request, FaceMatch& match) {
    Pattern found(MatchPlain(request, true));
    if (found.Get() == nullptr) return false;
    // A face without Chinese glyphs is kept only when it is the one asked for by name; otherwise
    // the story's text would draw as nothing. Then any face that has them is taken, and when none
    // is installed, the plain default face (not whatever the language preference found last).
    std::string first = FamilyOf(found.Get());
    if (!CoversChinese(found.Get()) && !SameFamily(first, EncodeUtf8(request.face))) {
        match.rejected_family = first;
        Pattern chinese(MatchChineseFace(request));
        if (chinese.Get() != nullptr) {
            return FillMatch(request, chinese.Get(), match);
        }
        match.has_chinese = false;
        Pattern plain(MatchPlain(request, false));
        if (plain.Get() != nullptr) return FillMatch(request, plain.Get(), match);
    }
    return FillMatch(request, found.Get(), match);
}

class FreeTypeFace final : public GlyphFace {
public:
    FreeTypeFace(FT_Face face, const FaceMatch& match)
        : face_(face),
          file_(match.file),
          family_(DecodeUtf8(match.family)),
          rejected_family_(DecodeUtf8(match.rejected_family)),
          has_chinese_(match.has_chinese),
          embolden_(match.embolden),
          transform_(match.transform) {
        if (transform_) {
            FT_Matrix matrix = match.matrix;
            FT_Set_Transform(face_, &matrix, nullptr);
        }
    }
    ~FreeTypeFace() override {
        FT_Done_Face(face_);
        ReleaseMapping(file_);
        ReleaseLibrary();
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    int32_t GetGlyph(char16_t unit, GlyphMetrics& metrics, uint8_t* buffer, int32_t buffer_size) override {
        if (!has_last_ || last_unit_ != unit) Render(unit);
        metrics = last_metrics_;
        int32_t size = static_cast<int32_t>(last_bits_.size());
        if (buffer == nullptr || size == 0) return size;
        if (buffer_size < size) return -1;
        std::memcpy(buffer, last_bits_.data(), last_bits_.size());
        return size;
    }

    std::u16string GetFamily() const override { return family_; }
    std::u16string GetRejectedFamily() const override { return rejected_family_; }
    bool HasChinese() const override { return has_chinese_; }

private:
    // Renders unit into the last-glyph store, in 65 levels with padded rows.
    void Render(char16_t unit) {
        has_last_ = true;
        last_unit_ = unit;
        last_metrics_ = GlyphMetrics();
        last_bits_.clear();
        FT_UInt index = FT_Get_Char_Index(face_, unit);
        if (index == 0) return;  // the face's missing-glyph box is no glyph
        FT_Int32 flags = FT_LOAD_DEFAULT;
        if (transform_) flags |= FT_LOAD_NO_BITMAP;  // bitmaps cannot be slanted
        if (FT_Load_Glyph(face_, index, flags) != 0) return;
        FT_GlyphSlot slot = face_->glyph;
        if (embolden_) FT_GlyphSlot_Embolden(slot);
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;

        const FT_Bitmap& bitmap = slot->bitmap;
        last_metrics_.cell_inc_x = static_cast<int32_t>(slot->advance.x >> 6);
        last_metrics_.cell_inc_y = static_cast<int32_t>(slot->advance.y >> 6);
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) return;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;

        int32_t width = static_cast<int32_t>(bitmap.width);
        int32_t rows = static_cast<int32_t>(bitmap.rows);
        last_metrics_.black_box_x = width;
        last_metrics_.black_box_y = rows;
        last_metrics_.origin_x = slot->bitmap_left;
        last_metrics_.origin_y = slot->bitmap_top;
        int32_t row_bytes = GlyphRowBytes(width);
        last_bits_.assign(static_cast<size_t>(row_bytes) * rows, 0);

        // A negative pitch stores the bottom row first; either way the pitch steps one row down.
        const uint8_t* top = bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer + (rows - 1) * -bitmap.pitch;
        int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* source = top + y * bitmap.pitch;
            uint8_t* target = last_bits_.data() + static_cast<size_t>(y) * row_bytes;
            for (int32_t x = 0; x < width; ++x) {
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    target[x] = (source[x >> 3] & (0x80 >> (x & 7))) != 0 ? 64 : 0;
                } else {
                    target[x] = static_cast<uint8_t>((source[x] * 64 + grays / 2) / grays);
                }
            }
        }
    }

    FT_Face face_;
    std::string file_;  // the mapped file the face reads
    std::u16string family_;
    std::u16string rejected_family_;
    bool has_chinese_;
    bool embolden_;
    bool transform_;
    bool has_last_ = false;
    char16_t last_unit_ = 0;
    GlyphMetrics last_metrics_;
    std::vector<uint8_t> last_bits_;
};

class FreeTypeSource final : public GlyphSource {
public:
    std::unique_ptr<GlyphFace> OpenFace(const GlyphFaceRequest& request) override {
        if (request.height <= 0 || request.width < 0) return nullptr;
        FaceMatch match;
        if (!MatchFace(request, match)) return nullptr;
        FT_Library library = AcquireLibrary();
        if (library == nullptr) return nullptr;
        const MappedFile* mapping = AcquireMapping(match.file);
        if (mapping == nullptr) {
            ReleaseLibrary();
            return nullptr;
        }
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(mapping->data), FT_Long(mapping->size),
                               match.index, &face) != 0) {
            ReleaseMapping(match.file);
            ReleaseLibrary();
            return nullptr;
        }
        if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(request.width), static_cast<FT_UInt>(request.height)) != 0) {
            FT_Done_Face(face);
            ReleaseMapping(match.file);
            ReleaseLibrary();
            return nullptr;
        }
        return std::make_unique<FreeTypeFace>(face, match);
    }

    // fontconfig keeps its configuration and caches until told to let go.
    void Shutdown() override { FcFini(); }
};

FreeTypeSource host_source;
GlyphSource* current_source = &host_source;

}  // namespace

GlyphSource& GetGlyphSource() { return *current_source; }

GlyphSource* SetGlyphSource(GlyphSource* source) {
    GlyphSource* previous = current_source;
    current_source = source != nullptr ? source : &host_source;
    return previous;
}

}  // namespace qel::platform
