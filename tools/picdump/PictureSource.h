#pragma once
// Where picdump reads a picture from: a file of the host, or an entry of an archive (a KAR3 file or
// a mapped folder) named ARCHIVE:ENTRY. An argument naming an existing file is a file; any other
// splits at its last ':'. The kind (TEX or KPT) comes from the extension, in any case.
#include <memory>
#include <string>

#include "engine/core/KAR.h"

namespace picdump {

enum class PictureKind { Unknown, TEX, KPT };

struct PictureSource {
    std::string file;        // host path of a picture file, or of the archive
    std::u16string entry;    // the archive entry ("\" separated); empty for a file
    std::unique_ptr<qel::KAR> archive;
    std::u16string engine_path;  // of the file
    PictureKind kind = PictureKind::Unknown;
};

// Parses the argument and opens the archive; false with a message when the kind is unknown or the
// archive or entry does not open.
bool OpenPictureSource(const std::string& argument, PictureSource& source, std::string& error);

}  // namespace picdump
