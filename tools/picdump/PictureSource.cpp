/*
 * Turns a picdump picture argument into a PictureSource. An existing host file is used as it is;
 * any other argument is split at its last colon into an archive path and an entry name. The kind
 * comes from the lowercased extension. For an archive, the archive and the entry are both opened
 * here, so a bad name fails before any reading starts.
 */
#include "tools/picdump/PictureSource.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Stream.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"

namespace picdump {

namespace {

PictureKind KindOf(std::u16string name) {
    // Only ASCII A to Z are folded, so FOO.TEX and foo.tex both match.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
    const auto ends_with = [&](std::u16string_view tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (ends_with(u".tex")) return PictureKind::TEX;
    if (ends_with(u".kpt")) return PictureKind::KPT;
    return PictureKind::Unknown;
}

}  // namespace

bool OpenPictureSource(const std::string& argument, PictureSource& source, std::string& error) {
    std::error_code code;
    // An error from is_regular_file is kept in code and counts as not a file, so the argument is
    // then tried as ARCHIVE:ENTRY.
    if (std::filesystem::is_regular_file(argument, code)) {
        source.file = argument;
        source.engine_path = qel::platform::ToEnginePath(argument);
        source.kind = KindOf(qel::platform::DecodeUtf8(argument));
    } else {
        // The last colon is used, so colons in the archive part stay with it; A:B:C splits into
        // A:B and C.
        const std::size_t colon = argument.rfind(':');
        if (colon == std::string::npos) {
            error = "no such picture: " + argument;
            return false;
        }
        source.file = argument.substr(0, colon);
        source.entry = qel::platform::DecodeUtf8(argument.substr(colon + 1));
        source.kind = KindOf(source.entry);
        if (source.kind == PictureKind::Unknown) {
            error = "not a .tex or .kpt picture: " + argument;
            return false;
        }
        source.archive = qel::OpenKAR(qel::platform::ToEnginePath(source.file).c_str());
        if (!source.archive) {
            error = "archive does not open: " + source.file;
            return false;
        }
        // The returned stream is dropped at once; this call only checks that the entry opens.
        if (!source.archive->OpenFile(source.entry.c_str(), false)) {
            error = "entry does not open: " + argument;
            return false;
        }
        return true;
    }
    if (source.kind == PictureKind::Unknown) {
        error = "not a .tex or .kpt picture: " + argument;
        return false;
    }
    return true;
}

}  // namespace picdump
