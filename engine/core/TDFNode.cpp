#include "engine/core/TDFNode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/DataObject.h"
#include "engine/core/FileStream.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/ViewStream.h"
#include "engine/platform/ReplaceFile.h"

namespace qel {

const char16_t* const kTDFCompressMethodName = u"压缩算法";

namespace {

// The smallest node record: an empty name, an empty value and no children.
constexpr uint64_t kMinRecordBytes = 12;
constexpr size_t kIOBufferBytes = 64 * 1024;
// Names a loader shares between the nodes of one tree: short ones, and only so many distinct ones.
constexpr uint32_t kSharedNameUnits = 32;
constexpr size_t kSharedNames = 4096;

// The children this thread's searches by name have passed (GetSearchSteps).
thread_local uint64_t search_steps = 0;

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int TextLength(const char16_t* text) {
    int n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

// Little-endian bytes of a fixed-width value, and back.
template <typename T>
auto ToBits(T value) {
    if constexpr (sizeof(T) == 1) return std::bit_cast<uint8_t>(value);
    else if constexpr (sizeof(T) == 2) return std::bit_cast<uint16_t>(value);
    else if constexpr (sizeof(T) == 4) return std::bit_cast<uint32_t>(value);
    else return std::bit_cast<uint64_t>(value);
}

template <typename T>
void EncodeLE(T value, uint8_t* out) {
    auto bits = ToBits(value);
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = uint8_t(uint64_t(bits) >> (8 * i));
}

template <typename T>
T DecodeLE(const uint8_t* in) {
    decltype(ToBits(T{})) bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= decltype(bits)(uint64_t(in[i]) << (8 * i));
    return std::bit_cast<T>(bits);
}

}  // namespace

// Reads node records through a buffer of large reads, never past the bytes that the stream holds
// from its position on, and leaves the stream right after the last byte of the tree.
class TDFTreeLoader {
public:
    explicit TDFTreeLoader(Stream* source) : stream(source) {
        start = std::max<int64_t>(stream->GetPosition(), 0);
        int64_t remaining = stream->GetRemaining();
        unread = remaining > 0 ? uint64_t(remaining) : 0;
    }

    // Puts the stream right after the bytes the tree used.
    void Finish() { stream->SetPosition(start + int64_t(consumed)); }

    uint64_t Left() const { return unread + (filled - cursor); }
    uint64_t Offset() const { return consumed; }
    const char16_t* Failure() const { return failure; }

    bool LoadNode(TDFNode& node, int depth) {
        if (!ReadName(node.name)) return false;
        if (!ReadValue(node)) return false;
        uint32_t count = 0;
        if (!ReadU32(count)) return Fail(u"缺少子节点数");
        if (count == 0) return true;
        if (count > Left() / kMinRecordBytes) return Fail(u"子节点数超出文件范围");
        if (depth >= TDFNode::kMaxDepth) return Fail(u"节点层数过多");
        // Each child is made when its record is read, so a count that only claims the bytes left
        // costs nothing until those bytes really hold records. The children gather in a list of
        // this depth and join the node in one go; a child that fails joins with what it read.
        if (pending.size() <= size_t(depth)) pending.resize(size_t(depth) + 1);
        bool ok = true;
        for (uint32_t i = 0; i < count && ok; ++i) {
            auto* child = new TDFNode;
            pending[size_t(depth)].push_back(child);
            ok = LoadNode(*child, depth + 1);
        }
        std::vector<TDFNode*>& made = pending[size_t(depth)];
        if (!node.AdoptChildren(made.data(), int(made.size()))) {
            for (TDFNode* child : made) delete child;
            ok = Fail(u"子节点无法分配");
        }
        made.clear();
        return ok;
    }

private:
    bool Fail(const char16_t* why) {
        if (!failure) failure = why;
        return false;
    }

    bool ReadU32(uint32_t& v) {
        uint8_t b[4];
        if (!ReadBytes(b, 4)) return false;
        v = GetU32(b);
        return true;
    }

    bool ReadName(String& name) {
        uint32_t count = 0;
        if (!ReadU32(count)) return Fail(u"缺少节点名称");
        if (count == 0) {
            name.Clear();
            return true;
        }
        if (uint64_t(count) * 2 > Left()) return Fail(u"节点名称超出文件范围");
        if (count <= kSharedNameUnits) return ReadShortName(name, count);
        std::unique_ptr<char16_t[]> units(new char16_t[count + 1]);
        if (!ReadBytes(units.get(), size_t(count) * 2)) return Fail(u"节点名称不完整");
        if constexpr (std::endian::native == std::endian::big)
            for (uint32_t i = 0; i < count; ++i) units[i] = char16_t(units[i] >> 8 | units[i] << 8);
        units[count] = 0;
        name.AttachPrivate(units.release(), int(count));
        return true;
    }

    // Trees repeat the same keys in node after node (every layer of a picture has its "左"):
    // a short name read before is taken as a shared copy, not allocated again.
    bool ReadShortName(String& name, uint32_t count) {
        char16_t units[kSharedNameUnits];
        if (!ReadBytes(units, size_t(count) * 2)) return Fail(u"节点名称不完整");
        if constexpr (std::endian::native == std::endian::big)
            for (uint32_t i = 0; i < count; ++i) units[i] = char16_t(units[i] >> 8 | units[i] << 8);
        const std::u16string_view text(units, count);
        auto found = names.find(text);
        if (found != names.end()) {
            name = found->second;
            return true;
        }
        name.Set(units, int(count));
        // Keyed by the kept copy's own units, which stay while the loader holds it.
        if (names.size() < kSharedNames && !name.IsEmpty())
            names.emplace(std::u16string_view(name.GetText(), count), name);
        return true;
    }

    bool ReadValue(TDFNode& node) {
        uint32_t length = 0;
        if (!ReadU32(length)) return Fail(u"缺少节点数据长度");
        node.FreeValue();
        if (length == 0) return true;
        if (length > Left() || length > uint32_t(INT32_MAX)) return Fail(u"节点数据超出文件范围");
        if (!node.MakeValue(length)) return Fail(u"节点数据无法分配");
        if (filled - cursor >= length) {
            // The whole value is in the buffer.
            std::memcpy(node.ValueData(), buffer.data() + cursor, length);
            cursor += length;
            consumed += length;
            return true;
        }
        // What a cut-off value did not get stays zero.
        std::memset(node.ValueData(), 0, length);
        if (!ReadBytes(node.ValueData(), length)) return Fail(u"节点数据不完整");
        return true;
    }

    bool ReadBytes(void* out, size_t n) {
        auto* dst = static_cast<uint8_t*>(out);
        while (n > 0) {
            if (cursor == filled && !Refill(n)) return false;
            if (cursor == filled) {
                // A large block goes straight into its destination.
                if (!ReadDirect(dst, n)) return false;
                return true;
            }
            size_t take = std::min(n, filled - cursor);
            std::memcpy(dst, buffer.data() + cursor, take);
            cursor += take;
            consumed += take;
            dst += take;
            n -= take;
        }
        return true;
    }

    // Fills the buffer unless the wanted block is larger than it; false at the end of the data.
    bool Refill(size_t wanted) {
        if (unread == 0) return false;
        if (wanted >= kIOBufferBytes) return true;
        size_t chunk = size_t(std::min<uint64_t>(unread, kIOBufferBytes));
        if (buffer.size() < chunk) buffer.resize(chunk);
        int got = stream->Read(buffer.data(), int(chunk));
        if (got <= 0) {
            unread = 0;
            return false;
        }
        unread -= uint64_t(got);
        cursor = 0;
        filled = size_t(got);
        return true;
    }

    bool ReadDirect(uint8_t* dst, size_t n) {
        if (n > unread) return false;
        while (n > 0) {
            int step = int(std::min<size_t>(n, 1u << 30));
            int got = stream->Read(dst, step);
            if (got <= 0) {
                unread = 0;
                return false;
            }
            unread -= uint64_t(got);
            consumed += uint64_t(got);
            dst += got;
            n -= size_t(got);
        }
        return true;
    }

    Stream* stream;
    int64_t start = 0;
    uint64_t unread = 0;    // bytes of the stream not yet taken into the buffer
    uint64_t consumed = 0;  // bytes the tree has used so far
    std::vector<uint8_t> buffer;
    size_t cursor = 0;
    size_t filled = 0;
    const char16_t* failure = nullptr;
    std::vector<std::vector<TDFNode*>> pending;  // children read but not yet joined, by depth
    std::unordered_map<std::u16string_view, String> names;  // short names read so far
};

// Puts node records together in one buffer, which then goes out in one write: a stream that grows
// with each write (a memory stream) is then reallocated once, not once a record. The tree's size
// is taken first, so the buffer is allocated once and each field is stored straight into it.
class TDFTreeSaver {
public:
    const std::vector<uint8_t>& Bytes() const { return buffer; }

    void Save(const TDFNode& node) {
        buffer.resize(size_t(RecordBytes(node)));
        cursor = buffer.data();
        SaveNode(node);
    }

    // Puts the records straight into an empty memory stream, leaving it as the one write of them
    // would (exactly their bytes, the position at the end), without a buffer of their own: a large
    // tree is then held once, not twice. False when the stream is not empty or the bytes cannot be
    // allocated; the stream is then as it was.
    bool SaveInto(const TDFNode& node, MemStream& stream) {
        if (stream.GetBuffer() != nullptr) return false;
        const uint64_t bytes = RecordBytes(node);
        const bool fixed = stream.IsFixedSize();
        if (bytes > 0xFFFFFFFFu) return false;
        if (!stream.Create(int64_t(bytes), fixed)) {
            stream.Create(0, fixed);
            return false;
        }
        cursor = static_cast<uint8_t*>(stream.GetBuffer());
        SaveNode(node);
        stream.SetPosition(int64_t(bytes));
        return true;
    }

private:
    static uint64_t RecordBytes(const TDFNode& node) {
        uint64_t bytes = 12 + uint64_t(node.name.GetLength()) * 2 + uint64_t(node.GetValueSize());
        for (int i = node.child_count - 1; i >= 0; --i) bytes += RecordBytes(*node.children[i]);
        return bytes;
    }

    void SaveNode(const TDFNode& node) {
        int name_length = node.name.GetLength();
        PutU32(cursor, uint32_t(name_length));
        cursor += 4;
        const char16_t* text = node.name.GetText();
        for (int i = 0; i < name_length; ++i) {
            cursor[0] = uint8_t(text[i]);
            cursor[1] = uint8_t(text[i] >> 8);
            cursor += 2;
        }
        int value_size = node.GetValueSize();
        PutU32(cursor, uint32_t(value_size));
        cursor += 4;
        if (value_size > 0) {
            std::memcpy(cursor, node.GetValueBytes(), size_t(value_size));
            cursor += value_size;
        }
        int count = node.child_count;
        PutU32(cursor, uint32_t(count));
        cursor += 4;
        for (int i = count - 1; i >= 0; --i) SaveNode(*node.children[i]);
    }

    std::vector<uint8_t> buffer;
    uint8_t* cursor = nullptr;
};

// ---- construction and files -------------------------------------------------------------------

TDFNode::TDFNode() = default;

TDFNode::TDFNode(Stream* stream) {
    if (stream) LoadFromStream(stream);
}

TDFNode::TDFNode(const char16_t* path) { LoadFromFile(path); }

TDFNode::TDFNode(KAR* archive, const char16_t* path) {
    if (!archive || !path || !path[0]) return;
    std::unique_ptr<Stream> stream = archive->OpenFile(path, false);
    if (stream) LoadFromStream(stream.get());
}

TDFNode::~TDFNode() { Clear(); }

// Reads the tree and logs one line when it is damaged, naming the file when there is one.
static bool LoadTree(TDFNode& node, Stream* stream, const char16_t* path) {
    TDFTreeLoader loader(stream);
    bool ok = loader.LoadNode(node, 0);
    loader.Finish();
    if (ok) return true;
    if (path)
        LogError(u"TDF文件<%s>不完整或已损坏:%s(偏移%d)", path, loader.Failure(), int(loader.Offset()));
    else
        LogError(u"TDF数据已损坏:%s(偏移%d)", loader.Failure(), int(loader.Offset()));
    return false;
}

bool TDFNode::LoadFromStream(Stream* stream) {
    if (!stream) return false;
    return LoadTree(*this, stream, nullptr);
}

bool TDFNode::SaveToStream(Stream* stream) const {
    if (!stream) return false;
    TDFTreeSaver saver;
    if (auto* memory = dynamic_cast<MemStream*>(stream); memory != nullptr && saver.SaveInto(*this, *memory))
        return true;
    saver.Save(*this);
    return stream->WriteAll(saver.Bytes().data(), int64_t(saver.Bytes().size()));
}

bool TDFNode::LoadFromFile(const char16_t* path) {
    Clear();
    FileStream file;
    if (!path || !file.Open(path, 2)) return false;
    if (LoadTree(*this, &file, path)) return true;
    Clear();
    return false;
}

bool TDFNode::SaveToFile(const char16_t* path) const {
    if (!path || !path[0]) return false;
    // The whole tree is put together in memory and written in one go.
    TDFTreeSaver saver;
    saver.Save(*this);
    const std::vector<uint8_t>& bytes = saver.Bytes();
    if (!platform::WriteFileReplacing(path, bytes.data(), bytes.size())) {
        LogError(u"保存TDF文件<%s>失败", path);
        return false;
    }
    return true;
}

void TDFNode::Clear() {
    name.Clear();
    FreeValue();
    DeleteChildren();
}

// ---- children and value -----------------------------------------------------------------------

int TDFNode::GetChildCount() const { return child_count; }

TDFNode* TDFNode::GetChild(int index) const {
    if (index < 0 || index >= child_count) return nullptr;
    return children[index];
}

int TDFNode::GetValueSize() const { return int(value_size); }

const uint8_t* TDFNode::GetValueBytes() const {
    if (value_size == 0) return nullptr;
    return ValueIsLocal() ? value_local : value_block;
}

void TDFNode::FreeValue() {
    if (!ValueIsLocal()) std::free(value_block);
    value_size = 0;
    value_block = nullptr;
}

bool TDFNode::MakeValue(uint32_t length) {
    FreeValue();
    if (length > uint32_t(kLocalValueBytes)) {
        auto* block = static_cast<uint8_t*>(std::malloc(length));
        if (block == nullptr) return false;
        value_block = block;
    }
    value_size = length;
    return true;
}

void TDFNode::AdoptValue(uint8_t* block, uint32_t length) {
    FreeValue();
    if (length <= uint32_t(kLocalValueBytes)) {
        if (length > 0) std::memcpy(value_local, block, length);
        std::free(block);
    } else {
        value_block = block;
    }
    value_size = length;
}

bool TDFNode::ReserveChildren(int count) {
    if (count <= child_capacity) return true;
    // Grows to twice its size, or to the count when that is more, so that appending one child
    // at a time reallocates the array about log2(count) times.
    int64_t grown = std::max<int64_t>(count, std::min<int64_t>(int64_t(child_capacity) * 2, INT32_MAX));
    void* block = std::realloc(children, size_t(grown) * sizeof(TDFNode*));
    if (block == nullptr) return false;
    children = static_cast<TDFNode**>(block);
    child_capacity = int32_t(grown);
    return true;
}

bool TDFNode::AdoptChildren(TDFNode* const* made, int count) {
    if (count <= 0) return true;
    if (int64_t(child_count) + count > INT32_MAX) return false;
    if (child_count + count > child_capacity) {
        // Exactly what is taken: a reader knows all its children at once.
        void* block = std::realloc(children, size_t(child_count + count) * sizeof(TDFNode*));
        if (block == nullptr) return false;
        children = static_cast<TDFNode**>(block);
        child_capacity = child_count + count;
    }
    std::memcpy(children + child_count, made, sizeof(TDFNode*) * size_t(count));
    child_count += count;
    return true;
}

void TDFNode::DeleteChildren() {
    // The last first; each child leaves the array before it is deleted.
    while (child_count > 0) delete children[--child_count];
    std::free(children);
    children = nullptr;
    child_capacity = 0;
}

const TDFNode* TDFNode::FindChildText(const char16_t* text) const {
    int length = TextLength(text);
    const int count = child_count;
    for (int i = count - 1; i >= 0; --i) {
        const TDFNode* child = children[i];
        if (child->name.GetLength() != length) continue;
        if (length == 0 || std::memcmp(child->name.GetText(), text, size_t(length) * 2) == 0) {
            search_steps += uint64_t(count - i);
            return child;
        }
    }
    search_steps += uint64_t(count);
    return nullptr;
}

uint64_t TDFNode::GetSearchSteps() { return search_steps; }

TDFNode* TDFNode::FindChild(const String& text) const {
    return const_cast<TDFNode*>(FindChildText(text.GetText()));
}

TDFNode* TDFNode::AddChild(const String& text) {
    if (child_count == INT32_MAX || !ReserveChildren(child_count + 1)) return nullptr;
    auto* child = new (std::nothrow) TDFNode;
    if (child == nullptr) return nullptr;
    child->name = text;
    children[child_count++] = child;
    return child;
}

TDFNode* TDFNode::FindOrAddChild(const char16_t* text) {
    if (const TDFNode* child = FindChildText(text)) return const_cast<TDFNode*>(child);
    return AddChild(String(text));
}

int TDFNode::CopyValue(void* out, int size) const {
    int n = std::min(size, GetValueSize());
    if (n <= 0) return 0;
    std::memcpy(out, GetValueBytes(), size_t(n));
    return n;
}

void TDFNode::SetValue(const void* bytes, int length) {
    const auto* source = static_cast<const uint8_t*>(bytes);
    const uint8_t* old = GetValueBytes();
    std::vector<uint8_t> copy;
    if (old && source >= old && source < old + GetValueSize()) {
        // The new bytes lie in the old value, which is about to go.
        copy.assign(source, source + std::max(length, 0));
        source = copy.data();
    }
    FreeValue();
    if (length <= 0 || !source) return;
    if (MakeValue(uint32_t(length))) std::memcpy(ValueData(), source, size_t(length));
}

// ---- typed access -----------------------------------------------------------------------------

template <typename T>
bool TDFNode::GetFixed(const char16_t* text, T& out) const {
    const TDFNode* child = FindChildText(text);
    if (!child) return false;
    uint8_t bytes[sizeof(T)];
    EncodeLE(out, bytes);
    int got = child->CopyValue(bytes, int(sizeof(T)));
    out = DecodeLE<T>(bytes);
    return got == int(sizeof(T));
}

template <typename T>
TDFNode* TDFNode::SetFixed(const char16_t* text, T v) {
    uint8_t bytes[sizeof(T)];
    EncodeLE(v, bytes);
    return SetData(text, bytes, int32_t(sizeof(T)));
}

bool TDFNode::GetBool(const char16_t* text, bool& out) const {
    uint8_t byte = out ? 1 : 0;
    bool ok = GetFixed(text, byte);
    if (FindChildText(text)) out = byte != 0;
    return ok;
}
bool TDFNode::GetInt8(const char16_t* text, int8_t& out) const { return GetFixed(text, out); }
bool TDFNode::GetUInt8(const char16_t* text, uint8_t& out) const { return GetFixed(text, out); }
bool TDFNode::GetInt16(const char16_t* text, int16_t& out) const { return GetFixed(text, out); }
bool TDFNode::GetInt32(const char16_t* text, int32_t& out) const { return GetFixed(text, out); }
bool TDFNode::GetUInt32(const char16_t* text, uint32_t& out) const { return GetFixed(text, out); }
bool TDFNode::GetInt64(const char16_t* text, int64_t& out) const { return GetFixed(text, out); }
bool TDFNode::GetFloat(const char16_t* text, float& out) const { return GetFixed(text, out); }
bool TDFNode::GetDouble(const char16_t* text, double& out) const { return GetFixed(text, out); }

TDFNode* TDFNode::SetBool(const char16_t* text, bool v) { return SetFixed(text, uint8_t(v ? 1 : 0)); }
TDFNode* TDFNode::SetInt8(const char16_t* text, int8_t v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetUInt8(const char16_t* text, uint8_t v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetInt16(const char16_t* text, int16_t v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetInt32(const char16_t* text, int32_t v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetUInt32(const char16_t* text, uint32_t v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetInt64(const char16_t* text, int64_t v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetFloat(const char16_t* text, float v) { return SetFixed(text, v); }
TDFNode* TDFNode::SetDouble(const char16_t* text, double v) { return SetFixed(text, v); }

namespace {

// The stored string of a value: false when the value is too short for its count.
bool DecodeStoredString(const uint8_t* bytes, int size, const uint8_t*& units, uint32_t& count) {
    if (size < 4) return false;
    count = GetU32(bytes);
    if (uint64_t(count) * 2 > uint64_t(size - 4)) return false;
    units = bytes + 4;
    return true;
}

}  // namespace

bool TDFNode::GetString(const char16_t* text, String& out) const {
    const TDFNode* child = FindChildText(text);
    if (!child) return false;
    const uint8_t* units = nullptr;
    uint32_t count = 0;
    if (!DecodeStoredString(child->GetValueBytes(), child->GetValueSize(), units, count)) return false;
    if (count == 0) {
        out.Clear();
        return false;
    }
    std::unique_ptr<char16_t[]> copy(new char16_t[count + 1]);
    for (uint32_t i = 0; i < count; ++i) copy[i] = char16_t(units[2 * i] | units[2 * i + 1] << 8);
    copy[count] = 0;
    out.AttachPrivate(copy.release(), int(count));
    return true;
}

bool TDFNode::GetText(const char16_t* text, char16_t* buffer, int capacity) const {
    const TDFNode* child = FindChildText(text);
    if (!child || !buffer || capacity <= 0) return false;
    const uint8_t* units = nullptr;
    uint32_t count = 0;
    buffer[0] = 0;
    if (!DecodeStoredString(child->GetValueBytes(), child->GetValueSize(), units, count)) return false;
    if (count >= uint32_t(capacity)) return false;
    for (uint32_t i = 0; i < count; ++i) buffer[i] = char16_t(units[2 * i] | units[2 * i + 1] << 8);
    buffer[count] = 0;
    return true;
}

bool TDFNode::GetDataObject(const char16_t* text, DataObject* object) const {
    const TDFNode* child = FindChildText(text);
    if (!child || !object) return false;
    // The object reads the value in place, through a stream that cannot change it.
    if (child->GetValueSize() == 0) {
        MemStream empty;
        return object->LoadFromStream(&empty);
    }
    ViewStream bytes(child->GetValueBytes(), child->GetValueSize());
    return object->LoadFromStream(&bytes);
}

bool TDFNode::GetData(const char16_t* text, void* buffer, int32_t size) const {
    const TDFNode* child = FindChildText(text);
    if (!child) return false;
    if (buffer && size > 0) child->CopyValue(buffer, size);
    return true;
}

TDFNode* TDFNode::SetString(const char16_t* text, const String& v) {
    int length = v.GetLength();
    std::vector<uint8_t> bytes(4 + size_t(length) * 2);
    PutU32(bytes.data(), uint32_t(length));
    const char16_t* units = v.GetText();
    for (int i = 0; i < length; ++i) {
        bytes[4 + 2 * i] = uint8_t(units[i]);
        bytes[5 + 2 * i] = uint8_t(units[i] >> 8);
    }
    return SetData(text, bytes.data(), int32_t(bytes.size()));
}

TDFNode* TDFNode::SetDataObject(const char16_t* text, DataObject* object) {
    TDFNode* child = FindOrAddChild(text);
    if (child == nullptr) return nullptr;
    child->FreeValue();
    if (object) {
        MemStream bytes;
        object->SaveToStream(&bytes);
        uint32_t length = 0;
        if (uint8_t* block = bytes.ReleaseBuffer(&length)) child->AdoptValue(block, length);
    }
    return child;
}

TDFNode* TDFNode::SetData(const char16_t* text, const void* bytes, int32_t length) {
    TDFNode* child = FindOrAddChild(text);
    if (child != nullptr) child->SetValue(bytes, length);
    return child;
}

}  // namespace qel
