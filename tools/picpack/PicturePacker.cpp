/*
 * Turns a text description and its PNG files into an engine picture tree. Build first reads every
 * line into ImagePart records: one for TEX, and one per layer line for KPT. It then finds and
 * reads each record's PNG, and only then clears and fills the tree. For KPT it writes the size,
 * the layer count and one child per layer. StoreImage converts each image to its colour type and
 * packs it. Any failure before the tree is cleared leaves the caller's tree as it was.
 */
#include "tools/picpack/PicturePacker.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

#include "engine/core/Compress.h"
#include "engine/platform/Utf8.h"
#include "tools/genlib/Description.h"
#include "tools/genlib/PngFile.h"

namespace picpack {

namespace {

// Bounds a KPT size to 1..16384 and a layer position to -16384..16384.
constexpr int kMaxSide = 16384;

struct TypeName {
    const char* name;
    int type;  // the engine's colour type
};
// Maps each description word to the engine colour type number, 1 to 7.
constexpr TypeName kTypes[] = {{"lum", 1}, {"luma", 2}, {"rgb", 3}, {"rgba", 4}, {"alpha", 5}, {"bgr", 6}, {"bgra", 7}};
// Bytes per pixel, indexed by colour type; index 0 is never used. For example, luma (2) takes 2
// bytes.
constexpr int kTypeBytes[8] = {0, 1, 2, 3, 4, 1, 3, 4};

// What a picture or a layer is made of, as the description gives it.
struct ImagePart {
    std::string file;
    // 4 is rgba, the default when no type line is given.
    int type = 4;
    // The format is written to the tree only when a format line set this.
    bool has_format = false;
    uint32_t format = 0;
    std::u16string method;
    uint32_t option = 0;
    // TEX only
    std::vector<uint8_t> key;
    // KPT layers only
    std::u16string name;
    int32_t left = 0, top = 0;
    // 0..255; it is stored as a 16-bit value.
    int opacity = 255;
    bool visible = true;
    std::string blend = "norm";
    // The description line of the layer command, used in the "no file" error; it stays 0 for TEX.
    int line = 0;
    // Filled from the PNG
    gen::Image image;
};

std::u16string Text(const std::string& utf8) { return qel::platform::DecodeUtf8(utf8); }

// Weights red, green and blue by 299, 587 and 114 thousandths, and adds 500 to round. Pure red
// gives (76245+500)/1000 = 76; white gives exactly 255, so the result never exceeds a byte.
uint8_t Luminance(const uint8_t* p) { return static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000); }

// The RGBA pixels of a PNG in the layout of an engine colour type.
std::vector<uint8_t> Convert(const gen::Image& image, int type) {
    std::vector<uint8_t> out;
    // The PNG is read as four bytes per pixel (RGBA), which the i * 4 indexing relies on.
    const size_t count = static_cast<size_t>(image.width) * image.height;
    out.reserve(count * kTypeBytes[type]);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        switch (type) {
            case 1: out.push_back(Luminance(p)); break;
            case 2: out.insert(out.end(), {Luminance(p), p[3]}); break;
            case 3: out.insert(out.end(), {p[0], p[1], p[2]}); break;
            case 4: out.insert(out.end(), p, p + 4); break;
            case 5: out.push_back(p[3]); break;
            case 6: out.insert(out.end(), {p[2], p[1], p[0]}); break;
            // Type 7 (bgra) takes this branch: red and blue are swapped and alpha is kept.
            default: out.insert(out.end(), {p[2], p[1], p[0], p[3]}); break;
        }
    }
    return out;
}

// Reads the lines that describe one image; false (with the line's error) at an unknown line.
bool ReadImageLine(gen::WordReader& words, PictureKind kind, ImagePart& part) {
    // Kind-only commands such as key or position fall through to "unknown command" for the other
    // kind.
    const std::string& command = words.Command();
    if (command == "file") {
        part.file = words.Word("file name");
    } else if (command == "type") {
        std::string name = words.Word("colour type");
        auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                  [&name](const TypeName& t) { return name == t.name; });
        if (found == std::end(kTypes)) words.Fail("colour type must be lum, luma, rgb, rgba, alpha, bgr or bgra");
        else part.type = found->type;
    } else if (command == "format") {
        part.has_format = true;
        part.format = static_cast<uint32_t>(words.Int("internal format", 1, 0x7FFFFFFF));
    } else if (command == "compress") {
        std::string method = words.Word("method");
        part.method = Text(method);
        // Ok is checked first so that a missing word does not also get an unknown-method error; an
        // ID of 0 means the method is unknown.
        if (words.Ok() && qel::GetCompressAlgorithmID(part.method.c_str()) == 0) {
            words.Fail("unknown compression method \"" + method + "\"");
        }
        std::string key;
        while (words.NextKey(key)) {
            // option is the only setting allowed after the method.
            if (key == "option") part.option = static_cast<uint32_t>(words.Int("option", 0, 0xFFFFFFFF));
            else words.Fail("unknown setting \"" + key + "\"");
        }
    } else if (kind == PictureKind::TEX && command == "key") {
        part.key.push_back(static_cast<uint8_t>(words.Int("key byte", 0, 255)));
        if (!words.AtEnd()) {
            part.key.push_back(static_cast<uint8_t>(words.Int("key green", 0, 255)));
            part.key.push_back(static_cast<uint8_t>(words.Int("key blue", 0, 255)));
        } else {
            // A single value becomes that byte followed by two zeros; for example, "key 7" gives 7
            // 0 0.
            part.key.resize(3, 0);
        }
    } else if (kind == PictureKind::KPT && command == "position") {
        part.left = static_cast<int32_t>(words.Int("x", -kMaxSide, kMaxSide));
        part.top = static_cast<int32_t>(words.Int("y", -kMaxSide, kMaxSide));
    } else if (kind == PictureKind::KPT && command == "opacity") {
        part.opacity = static_cast<int>(words.Int("opacity", 0, 255));
    } else if (kind == PictureKind::KPT && command == "visible") {
        part.visible = words.Flag("visible");
    } else if (kind == PictureKind::KPT && command == "blend") {
        part.blend = words.Word("blend key");
        bool letters = part.blend.size() == 4 &&
                       std::all_of(part.blend.begin(), part.blend.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        // The key must be exactly four ASCII letters; it is checked only when the word itself was
        // read.
        if (words.Ok() && !letters) words.Fail("a blend key is four letters (norm, dark, lite, hLit, ...)");
    } else {
        words.Fail("unknown command");
    }
    words.End();
    // The result comes from the reader's state, so any Fail above makes it false.
    return words.Ok();
}

// Packs the image's pixels into the node (method and data children), after checking that the
// method's plug-in is there: the tree would otherwise silently hold raw pixels.
bool StoreImage(qel::TDFNode& node, const ImagePart& part, std::string& error) {
    // Checked before converting, so a missing plug-in fails before any work is done; an empty
    // method skips the check.
    if (!part.method.empty() && qel::GetCompressInterface(part.method.c_str()) == nullptr) {
        error = "no compression plug-in for " + qel::platform::EncodeUtf8(part.method);
        return false;
    }
    std::vector<uint8_t> pixels = Convert(part.image, part.type);
    // The colour type is stored beside the packed pixels, whose bytes per pixel come from
    // kTypeBytes.
    node.SetInt8(u"色彩", static_cast<int8_t>(part.type));
    node.SetCompressedImage(u"象素数据", pixels.data(), part.image.width, part.image.height, kTypeBytes[part.type],
                            part.method.c_str(), part.option);
    return true;
}

}  // namespace

bool KindOfOutput(const std::string& output, PictureKind& kind) {
    // The extension is compared in lower case, so "OUT.Tex" is TEX; a name with no extension gives
    // an empty string and false.
    std::string extension = std::filesystem::path(output).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".tex") kind = PictureKind::TEX;
    else if (extension == ".kpt") kind = PictureKind::KPT;
    else return false;
    return true;
}

std::string PicturePacker::FindFile(const std::string& folder, const std::string& name) const {
    std::error_code ignored;
    // The description's folder is joined to the name as it is, with no separator added. A
    // filesystem error counts as not found.
    if (std::filesystem::is_regular_file(folder + name, ignored)) return folder + name;
    for (const std::string& other : search_) {
        // Search folders are tried in the given order, each with a '/' added.
        std::string path = other + "/" + name;
        if (std::filesystem::is_regular_file(path, ignored)) return path;
    }
    return {};
}

bool PicturePacker::Build(const std::string& description_path, PictureKind kind, qel::TDFNode& tree,
                          std::string& error) {
    gen::Description description;
    if (!description.Load(description_path, error)) return false;
    std::vector<ImagePart> parts;
    bool sized = false;
    int32_t width = 0, height = 0;
    // TEX starts with its one part, so image lines apply to it at once. KPT starts empty, so any
    // line before the first layer line, other than size, fails.
    if (kind == PictureKind::TEX) parts.emplace_back();
    for (const gen::DescLine& line : description.Lines()) {
        gen::WordReader words(description, line);
        if (kind == PictureKind::KPT && words.Command() == "layer") {
            ImagePart layer;
            // The layer name is the rest of the line.
            layer.name = Text(words.Rest("layer name"));
            layer.line = line.number;
            parts.push_back(layer);
        } else if (kind == PictureKind::KPT && words.Command() == "size") {
            width = static_cast<int32_t>(words.Int("width", 1, kMaxSide));
            height = static_cast<int32_t>(words.Int("height", 1, kMaxSide));
            sized = true;
        } else if (parts.empty()) {
            words.Fail("comes before the first layer");
        } else {
            ReadImageLine(words, kind, parts.back());
        }
        words.End();
        if (!words.Ok()) {
            error = words.Error();
            return false;
        }
    }
    // PNGs are located and read only after the whole description has parsed.
    for (ImagePart& part : parts) {
        if (part.file.empty()) {
            error = description.Name() + ":" + std::to_string(part.line) + ": no file";
            return false;
        }
        std::string path = FindFile(description.Folder(), part.file);
        if (path.empty()) {
            error = description.Name() + ": cannot find " + part.file;
            return false;
        }
        if (!gen::ReadPng(path, part.image, error)) return false;
    }
    tree.Clear();
    if (kind == PictureKind::TEX) {
        const ImagePart& part = parts[0];
        tree.SetInt32(u"宽", part.image.width);
        tree.SetInt32(u"高", part.image.height);
        if (part.has_format) tree.SetUInt32(u"推荐格式", part.format);
        // The colour key is always stored as three bytes.
        if (!part.key.empty()) tree.SetData(u"透明色", part.key.data(), 3);
        return StoreImage(tree, part, error);
    }
    // Without a size line, the canvas is what holds every layer. For example, 100x50 at (10,0) and
    // 30x40 at (-5,20) give 110x60. With no layers it is 0x0.
    if (!sized) {
        for (const ImagePart& part : parts) {
            width = std::max(width, part.left + part.image.width);
            height = std::max(height, part.top + part.image.height);
        }
    }
    tree.SetInt32(u"宽", width);
    tree.SetInt32(u"高", height);
    tree.SetInt32(u"层次", static_cast<int32_t>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        const ImagePart& part = parts[i];
        // Children are named by a 0-based index; the third layer gets 第2层.
        qel::TDFNode* layer = tree.AddChild((u"第" + Text(std::to_string(i)) + u"层").c_str());
        layer->SetString(u"名称", part.name.c_str());
        layer->SetInt32(u"左", part.left);
        layer->SetInt32(u"上", part.top);
        layer->SetInt32(u"宽", part.image.width);
        layer->SetInt32(u"高", part.image.height);
        layer->SetInt16(u"透明度", static_cast<int16_t>(part.opacity));
        layer->SetBool(u"显示", part.visible);
        layer->SetData(u"混合方式", part.blend.data(), 4);
        // Here the format is stored as a signed 32-bit value, whereas TEX stores it unsigned.
        if (part.has_format) layer->SetInt32(u"推荐格式", static_cast<int32_t>(part.format));
        // A failure here leaves the tree partly filled.
        if (!StoreImage(*layer, part, error)) return false;
    }
    return true;
}

}  // namespace picpack
