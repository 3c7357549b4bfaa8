/*
 * Saves the canvas as an uncompressed 24-bit BMP. SaveScreenShot opens the target file and reads
 * the canvas as BGR with ReadPixelsScaled, then WriteBMP writes the 54-byte header and the rows.
 * Rows stay bottom first, as OpenGL gives them, which is the order a BMP with positive height
 * stores. Without a given name, the file is named from the current date and time and goes to one
 * of two folders. Any failure after the file was created removes it.
 */
#include "engine/graphics/ScreenShot.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/FileStream.h"
#include "engine/core/Format.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TimeDate.h"
#include "engine/graphics/ReadBack.h"
#include "engine/graphics/RenderState.h"
#include "engine/platform/Files.h"

namespace qel {

namespace {

// A 14-byte file header followed by a 40-byte info header.
constexpr int kHeaderBytes = 54;
constexpr int kNameUnits = 1024;

// Little-endian, as the BMP fields are stored.
void PutU16(std::uint8_t* out, std::uint32_t value) {
    out[0] = std::uint8_t(value);
    out[1] = std::uint8_t(value >> 8);
}

void PutU32(std::uint8_t* out, std::uint32_t value) {
    PutU16(out, value);
    PutU16(out + 2, value >> 16);
}

}  // namespace

bool WriteBMP(Stream* stream, const std::uint8_t* pixels, int width, int height) {
    if (stream == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
    // Each stored row is padded to a multiple of 4 bytes: width 5 gives 15 pixel bytes and a
    // 16-byte row.
    const std::int64_t row_bytes = (std::int64_t(width) * 3 + 3) & ~std::int64_t(3);
    const std::int64_t image_bytes = row_bytes * height;
    if (kHeaderBytes + image_bytes > INT32_MAX) return false;

    // The bytes not set below stay 0, among them the reserved fields and the compression field,
    // where 0 means none.
    std::uint8_t header[kHeaderBytes] = {'B', 'M'};
    PutU32(header + 2, std::uint32_t(kHeaderBytes + image_bytes));
    PutU32(header + 10, kHeaderBytes);
    PutU32(header + 14, 40);
    PutU32(header + 18, std::uint32_t(width));
    PutU32(header + 22, std::uint32_t(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, std::uint32_t(image_bytes));
    PutU32(header + 38, 10000);
    PutU32(header + 42, 10000);
    // Colours used and important colours: a 24-bit picture has no colour table, so both are 0.
    PutU32(header + 46, 0);
    PutU32(header + 50, 0);
    if (!stream->WriteAll(header, kHeaderBytes)) return false;

    const std::size_t pixel_row = std::size_t(width) * 3;
    // Zeroed once; each copy overwrites only the pixel bytes, so the padding written is always 0.
    std::vector<std::uint8_t> row(std::size_t(row_bytes), 0);
    for (int i = 0; i < height; ++i) {
        std::copy_n(pixels + pixel_row * i, pixel_row, row.begin());
        if (!stream->WriteAll(row.data(), row_bytes)) return false;
    }
    return true;
}

bool MakeScreenShotName(char16_t* name, int capacity, const char16_t* folder) {
    Date date;
    date.SetToday();
    Time time;
    time.SetNow();
    char16_t file[64];
    // Milliseconds in the name keep two shots taken within one second apart.
    FormatStr(file, u"%4d-%02d-%02d %02d.%02d.%02d.%03d.BMP", date.GetYear(), date.GetMonth(), date.GetDay(),
              time.GetHour(), time.GetMinute(), time.GetSecond(), time.GetMilliSecond());
    if (JoinPathTo(name, capacity, folder, file)) return true;
    LogError(u"截图文件名过长:%s", folder);
    return false;
}

namespace {

// The default file, created: in "<start folder>\ScreenShot", else (an installed game's folder is
// read-only) in "<pictures>\Larkwood\Kestrin", with a line that says where it went.
bool CreateDefaultFile(FileStream& file, char16_t* name, int capacity) {
    std::unique_ptr<char16_t[]> folder(JoinPath(GetSystemString(StartFolder), u"ScreenShot"));
    // Made quietly here: a game folder that takes nothing is no error when the other place does.
    if ((IsFileExist(folder.get()) || platform::CreateFolder(folder.get())) &&
        MakeScreenShotName(name, capacity, folder.get()) && file.Create(name)) {
        return true;
    }
    const char16_t* pictures = GetSystemString(PicturesFolder);
    if (pictures == nullptr || pictures[0] == 0) {
        LogError(u"创建目录<%s>失败！", folder.get());
        return false;
    }
    std::unique_ptr<char16_t[]> other(JoinPath(pictures, u"Larkwood\\Kestrin"));
    if (!MakePath(other.get()) || !MakeScreenShotName(name, capacity, other.get()) || !file.Create(name)) return false;
    LogInfo(u"游戏目录<%s>无法写入，截图保存到<%s>", folder.get(), name);
    return true;
}

}  // namespace

bool SaveScreenShot(const char16_t* file_name, int width, int height) {
    char16_t default_name[kNameUnits];
    FileStream file;
    if (file_name == nullptr) {
        if (!CreateDefaultFile(file, default_name, kNameUnits)) return false;
        file_name = default_name;
    } else if (!file.Create(file_name)) {
        return false;
    }
    // Either size at -1 makes both the canvas size, so no scaling happens.
    if (width == -1 || height == -1) {
        width = GetCanvasWidth();
        height = GetCanvasHeight();
    }
    std::unique_ptr<std::uint8_t[]> pixels =
        ReadPixelsScaled(width, height, 0, 0, GetCanvasWidth(), GetCanvasHeight(), ColorTypeBGR, false);
    const bool written = pixels && WriteBMP(&file, pixels.get(), width, height) && file.Flush();
    // Closed in both cases, before the removal below.
    file.Close();
    if (written) return true;
    // A half-written picture would pass for a screenshot.
    if (pixels) LogError(u"截图文件<%s>写入失败", file_name);
    RemoveFile(file_name);
    return false;
}

}  // namespace qel
