#pragma once
// A glyph source for tests: glyphs set up in code, per face name, installed in place of the host's
// source while the object lives. It counts what the units ask of it. Header-only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Glyphs.h"

namespace qel::test {

class FakeGlyphSource : public platform::GlyphSource {
public:
    struct Glyph {
        platform::GlyphMetrics metrics;
        std::vector<uint8_t> levels;  // black_box_x * black_box_y levels, rows back to back
    };

    FakeGlyphSource() { previous_ = platform::SetGlyphSource(this); }
    ~FakeGlyphSource() override { platform::SetGlyphSource(previous_); }
    FakeGlyphSource(const FakeGlyphSource&) = delete;
    FakeGlyphSource& operator=(const FakeGlyphSource&) = delete;

    // A glyph of the face (every face when face is empty): width x rows pixels of one level, or of
    // the given levels.
    void AddGlyph(char16_t unit, int width, int rows, int origin_x, int origin_y, int advance, uint8_t level = 64,
                  const std::u16string& face = u"") {
        Glyph glyph;
        glyph.metrics = platform::GlyphMetrics{width, rows, origin_x, origin_y, advance, 0};
        glyph.levels.assign(static_cast<size_t>(width) * rows, level);
        glyphs_[face][unit] = glyph;
    }
    void SetLevels(char16_t unit, std::vector<uint8_t> levels, const std::u16string& face = u"") {
        glyphs_[face][unit].levels = std::move(levels);
    }
    // Makes the source claim a size of size bytes for the unit, whatever its bitmap holds.
    void ClaimSize(char16_t unit, int32_t size) { claimed_sizes_[unit] = size; }

    // Makes a request for face come back as the face found instead, the way the host answers when
    // the face it matched first (rejected) has no Chinese glyphs; has_chinese false: none has any.
    void Substitute(const std::u16string& face, const std::u16string& found, const std::u16string& rejected,
                    bool has_chinese) {
        substitutes_[face] = Substitution{found, rejected, has_chinese};
    }

    std::unique_ptr<platform::GlyphFace> OpenFace(const platform::GlyphFaceRequest& request) override {
        requests.push_back(request);
        if (request.height <= 0) return nullptr;
        auto substitute = substitutes_.find(request.face);
        if (substitute == substitutes_.end()) return std::make_unique<Face>(this, request.face);
        auto face = std::make_unique<Face>(this, substitute->second.found);
        face->rejected = substitute->second.rejected;
        face->has_chinese = substitute->second.has_chinese;
        return face;
    }
    void Shutdown() override { ++shutdowns; }

    std::vector<platform::GlyphFaceRequest> requests;
    int renders = 0;    // glyphs whose bits were fetched
    int questions = 0;  // every GetGlyph
    int shutdowns = 0;

private:
    class Face : public platform::GlyphFace {
    public:
        Face(FakeGlyphSource* source, std::u16string face) : source_(source), face_(std::move(face)) {}

        int32_t GetGlyph(char16_t unit, platform::GlyphMetrics& metrics, uint8_t* buffer, int32_t buffer_size) override {
            ++source_->questions;
            const Glyph* glyph = source_->Find(face_, unit);
            metrics = glyph != nullptr ? glyph->metrics : platform::GlyphMetrics();
            if (glyph == nullptr) return 0;
            int32_t width = glyph->metrics.black_box_x;
            int32_t rows = glyph->metrics.black_box_y;
            int32_t row_bytes = platform::GlyphRowBytes(width);
            int32_t size = row_bytes * rows;
            auto claimed = source_->claimed_sizes_.find(unit);
            if (claimed != source_->claimed_sizes_.end()) size = claimed->second;
            if (buffer == nullptr || size <= 0) return size;
            if (buffer_size < size) return -1;
            ++source_->renders;
            // Padding bytes hold a level that no reader may take for ink.
            std::fill(buffer, buffer + size, uint8_t{33});
            for (int32_t y = 0; y < rows && (y + 1) * row_bytes <= size; ++y)
                for (int32_t x = 0; x < width; ++x) buffer[y * row_bytes + x] = glyph->levels[y * width + x];
            return size;
        }
        std::u16string GetFamily() const override { return face_; }
        std::u16string GetRejectedFamily() const override { return rejected; }
        bool HasChinese() const override { return has_chinese; }

        std::u16string rejected;
        bool has_chinese = true;

    private:
        FakeGlyphSource* source_;
        std::u16string face_;
    };

    const Glyph* Find(const std::u16string& face, char16_t unit) const {
        for (const std::u16string& key : {face, std::u16string()}) {
            auto faces = glyphs_.find(key);
            if (faces == glyphs_.end()) continue;
            auto glyph = faces->second.find(unit);
            if (glyph != faces->second.end()) return &glyph->second;
        }
        return nullptr;
    }

    struct Substitution {
        std::u16string found, rejected;
        bool has_chinese;
    };

    platform::GlyphSource* previous_ = nullptr;
    std::map<std::u16string, Substitution> substitutes_;
    std::map<std::u16string, std::map<char16_t, Glyph>> glyphs_;
    std::map<char16_t, int32_t> claimed_sizes_;
};

}  // namespace qel::test
