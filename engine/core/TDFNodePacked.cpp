/*
 * Stores and reads values that may be packed, kept as two sibling children: one holds the
 * compression method's name as a string, the other holds the data bytes. The Get and Set forms
 * pass kTDFCompressMethodName as the method child, and the Read and Write forms take it as an
 * argument. Reading chooses between unpacking and a plain copy by whether that name is empty.
 * Writing an image packs it, but stores it raw with an empty method name when packing is not used,
 * fails or does not make it smaller.
 */
#include "engine/core/TDFNode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/Compress.h"
#include "engine/core/LogFrontEnds.h"

namespace qel {

// ---- packed values ----------------------------------------------------------------------------

namespace {

// width x height x channels as a byte count; -1 when it is not a positive 32-bit size.
int32_t ImageBytes(int32_t width, int32_t height, int32_t channels) {
    if (width <= 0 || height <= 0 || channels <= 0) return -1;
    // Multiplied in 64 bits so that 50000×50000×4 = 10^10 is refused as too big instead of
    // wrapping to a wrong 32-bit count.
    int64_t n = int64_t(width) * height * channels;
    return n > INT32_MAX ? -1 : int32_t(n);
}

}  // namespace

int32_t TDFNode::ReadCompressedData(const char16_t* method_child, const char16_t* data_child, void* buffer,
                                    uint32_t buffer_size) const {
    const TDFNode* data = FindChildText(data_child);
    if (!data) return -1;
    String method;
    // A missing child or a stored empty string leaves method empty, which selects the plain copy
    // below.
    GetString(method_child, method);
    // Decompress and CopyValue take an int32 size, so a buffer_size above INT32_MAX is capped
    // instead of turning negative.
    int32_t capacity = int32_t(std::min<uint32_t>(buffer_size, uint32_t(INT32_MAX)));
    if (method.GetLength() > 0)
        return Decompress(method, data->GetValueBytes(), data->GetValueSize(), buffer, capacity);
    // With no buffer a raw value gives 0, the same result as a failed unpack.
    if (!buffer) return 0;
    return data->CopyValue(buffer, capacity);
}

int32_t TDFNode::GetCompressedData(const char16_t* data_child, void* buffer, uint32_t buffer_size) const {
    return ReadCompressedData(kTDFCompressMethodName, data_child, buffer, buffer_size);
}

int32_t TDFNode::ReadCompressedImage(const char16_t* method_child, const char16_t* data_child, void* pixels,
                                     int32_t width, int32_t height, int32_t channels) const {
    const TDFNode* data = FindChildText(data_child);
    // The missing-child case is tested before the size, so a missing image gives -1 even when the
    // size is also invalid.
    if (!data) return -1;
    int32_t n = ImageBytes(width, height, channels);
    if (n < 0 || !pixels) {
        LogError(u"TDF图像<%s>的尺寸无效:%d×%d×%d", data_child, width, height, channels);
        return 0;
    }
    String method;
    GetString(method_child, method);
    int32_t got = 0;
    if (method.GetLength() > 0) {
        got = DecompressImage(method, pixels, data->GetValueBytes(), data->GetValueSize(), width, height,
                              channels);
    } else {
        // CopyValue stops at n bytes, so a longer stored value is cut to n and still counts as
        // complete; only a shorter one makes got < n.
        got = data->CopyValue(pixels, n);
    }
    if (got != n) {
        // Never hand out a picture whose pixels were not all written.
        std::memset(pixels, 0, size_t(n));
        LogError(u"TDF图像<%s>的数据不完整:需要%d字节,得到%d字节", data_child, n, got);
        return 0;
    }
    return n;
}

int32_t TDFNode::GetCompressedImage(const char16_t* data_child, void* pixels, int32_t width, int32_t height,
                                    int32_t channels) const {
    return ReadCompressedImage(kTDFCompressMethodName, data_child, pixels, width, height, channels);
}

bool TDFNode::WriteCompressedImage(const char16_t* method_child, const char16_t* data_child, const void* pixels,
                                   int32_t width, int32_t height, int32_t channels, const String& method,
                                   uint32_t option) {
    int32_t n = ImageBytes(width, height, channels);
    if (n < 0 || !pixels) return false;
    std::unique_ptr<uint8_t[]> packed_data;
    int32_t packed = 0;
    if (method.GetLength() > 0) {
        // Output room of 1.5 times the raw size: 100×100×3 = 30000 pixel bytes get a 45000-byte
        // block. The cap keeps it inside the int32 size handed to CompressImage.
        int64_t capacity = std::min<int64_t>(int64_t(double(n) * 1.5), INT32_MAX);
        packed_data.reset(new uint8_t[size_t(capacity)]);
        packed = CompressImage(method, packed_data.get(), int32_t(capacity), pixels, width, height, channels,
                               option);
    }
    // Packed bytes are kept only when strictly fewer than n; a packed result of 0 or of n or more
    // stores the pixels raw under an empty method name, which readers take as a plain copy.
    if (packed > 0 && packed < n) {
        SetString(method_child, method);
        SetData(data_child, packed_data.get(), packed);
    } else {
        SetString(method_child, String());
        SetData(data_child, pixels, n);
    }
    return true;
}

bool TDFNode::SetCompressedImage(const char16_t* data_child, const void* pixels, int32_t width, int32_t height,
                                 int32_t channels, const String& method, uint32_t option) {
    return WriteCompressedImage(kTDFCompressMethodName, data_child, pixels, width, height, channels, method,
                                option);
}

}  // namespace qel
