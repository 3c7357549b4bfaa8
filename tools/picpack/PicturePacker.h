#pragma once
// The picture packer's work: a text description and its PNG files made into the engine's two
// picture trees, a single-image TEX picture or a layered KPT picture.
//
// TEX description:
//   file NAME.png
//   type lum|luma|rgb|rgba|alpha|bgr|bgra     (default rgba)
//   key L | key R G B                          (colour key, bytes 0..255)
//   format N                                   (recommended OpenGL internal format)
//   compress METHOD [option N]                 (pixel data packed by a compression plug-in)
// KPT description:
//   size WIDTH HEIGHT                          (default: what holds every layer)
//   layer NAME                                 (starts a layer; the lines after it describe it)
//     file NAME.png
//     position X Y                             (default 0 0)
//     opacity 0..255                           (default 255)
//     visible yes|no                           (default yes)
//     blend KEY                                (four letters: norm, dark, lite, hLit, ...; default norm)
//     type, format, compress                   (as for TEX)
// Layer 0 is drawn first (at the bottom). PNG names are looked for beside the description, then
// in the search folders in order.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"

namespace picpack {

enum class PictureKind { TEX, KPT };

// The kind an output name asks for by its extension (case-insensitive); false for another one.
bool KindOfOutput(const std::string& output, PictureKind& kind);

class PicturePacker {
public:
    explicit PicturePacker(std::vector<std::string> search_folders) : search_(std::move(search_folders)) {}

    // Builds the tree of the description; false with the reason in error.
    bool Build(const std::string& description_path, PictureKind kind, qel::TDFNode& tree, std::string& error);

private:
    std::string FindFile(const std::string& folder, const std::string& name) const;

    std::vector<std::string> search_;
};

}  // namespace picpack
