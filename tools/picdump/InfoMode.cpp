/*
 * Prints a picture's description for --info. The source is opened through OpenPictureSource and
 * the whole file or archive entry is read into a TDF tree. That tree is then read as a TEX picture
 * or as a layered KPT picture, by the kind the extension gave. A TEX picture yields its size and
 * colour type; a KPT picture yields its size and then one tab-separated line per layer. Every
 * failure writes one message to stderr and returns 1.
 */
#include <cstdint>
#include <memory>

#include "engine/core/Stream.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/KPTSame.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/platform/Utf8.h"
#include "tools/picdump/Modes.h"
#include "tools/picdump/PictureSource.h"

namespace picdump {

namespace {

// The four key bytes, printable ones as they are and the others as \xNN.
std::string KeyText(const char key[4]) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        // Backslash is escaped too, so a literal backslash can't be taken for the start of an
        // escape; for example the bytes 'a', 'b', 0x00 and '\' give ab\x00\x5C.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

bool ReadTree(PictureSource& source, qel::TDFNode& root) {
    // A host file is read by its engine path. An archive entry is read through a stream, and a
    // stream that does not open makes the read fail instead of loading an empty tree.
    if (!source.archive) return root.LoadFromFile(source.engine_path.c_str());
    std::unique_ptr<qel::Stream> stream = source.archive->OpenFile(source.entry.c_str(), false);
    return stream && root.LoadFromStream(stream.get());
}

}  // namespace

int RunInfo(const std::string& picture, std::FILE* out) {
    PictureSource source;
    std::string error;
    if (!OpenPictureSource(picture, source, error)) {
        std::fprintf(stderr, "picdump: %s\n", error.c_str());
        return 1;
    }
    qel::TDFNode root;
    if (!ReadTree(source, root)) {
        std::fprintf(stderr, "picdump: damaged or unreadable picture: %s\n", picture.c_str());
        return 1;
    }
    if (source.kind == PictureKind::TEX) {
        std::uint32_t format = 0;
        std::int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        if (!qel::ReadPicture(&root, format, width, height, type)) {
            std::fprintf(stderr, "picdump: damaged picture: %s\n", picture.c_str());
            return 1;
        }
        std::fprintf(out, "%d %d\n%d\n", width, height, int(type));
        return 0;
    }
    // The layered reader that keeps every layer's own record makes no textures.
    qel::KPTSame layers;
    if (!layers.LoadNode(&root, 0, false)) {
        std::fprintf(stderr, "picdump: damaged picture: %s\n", picture.c_str());
        return 1;
    }
    std::fprintf(out, "%d %d\n", layers.GetWidth(), layers.GetHeight());
    for (std::int32_t i = 0; i < layers.GetLayerCount(); ++i) {
        const qel::image_layer& r = *static_cast<const qel::KPTSameLayer*>(layers.GetLayer(i))->GetRecord();
        // A layer without a name text prints an empty field, so every layer line keeps its ten
        // tab-separated columns.
        const std::u16string name(r.name.GetText() ? r.name.GetText() : u"");
        std::fprintf(out, "%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", i, qel::platform::EncodeUtf8(name).c_str(),
                     r.left, r.top, r.width, r.height, int(r.color_type), int(r.opacity), r.visible ? 1 : 0,
                     KeyText(r.blend_key).c_str());
    }
    return 0;
}

}  // namespace picdump
