#include "game/story/MsgHistory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/FileStream.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MD5.h"
#include "engine/platform/ReplaceFile.h"
#include "game/story/LittleEndian.h"
#include "game/story/UserData.h"

namespace avg::history {

qel::List<MsgHistory*> OpenHistories;

namespace {

constexpr int64_t kHeaderSize = 4;
constexpr int64_t kIdSize = sizeof(MsgIndex);
static_assert(kIdSize == 16);

// Script names come from scripts and from saved games that players may edit: only a name that
// stays one file inside the "History" folder makes a path.
bool IsPlainName(const qel::String& name) {
    int length = name.GetLength();
    if (length == 0 || name == u"." || name == u"..") return false;
    for (int i = 0; i < length; ++i) {
        char16_t c = name.GetChar(i);
        if (c == 0 || c == u'\\' || c == u'/') return false;
    }
    return true;
}

qel::String HistoryPath(const qel::String& script) {
    if (!IsPlainName(script)) return {};
    qel::String name(u"History\\");
    name += script;
    name += u".history";
    return GetUserDataPath(name.GetText());
}

bool IdBefore(const MsgIndex& a, const MsgIndex& b) { return std::memcmp(a.bytes, b.bytes, kIdSize) < 0; }
bool IdSame(const MsgIndex& a, const MsgIndex& b) { return std::memcmp(a.bytes, b.bytes, kIdSize) == 0; }

// What a file holds: its header and its whole ids. Damaged when it does not have the shape a
// write gives it, a header and whole ids (a cut or lengthened file).
struct HistoryContents {
    int32_t total = 0;
    std::vector<MsgIndex> ids;
    bool damaged = false;
};

bool ReadHistoryContents(const qel::String& path, HistoryContents& contents) {
    qel::FileStream file;
    if (!file.Open(path.GetText(), qel::kFileOpenRead)) return false;
    int64_t size = file.GetSize();
    if (size < 0) return false;
    contents.damaged = size < kHeaderSize || (size - kHeaderSize) % kIdSize != 0;
    if (size < kHeaderSize) return true;  // no room for a single id
    uint8_t header[kHeaderSize];
    if (!file.ReadAll(header, kHeaderSize)) return false;
    contents.total = ReadInt32LE(header);
    int64_t count = (size - kHeaderSize) / kIdSize;
    if (count > INT32_MAX / kIdSize) count = INT32_MAX / kIdSize;
    contents.ids.resize(static_cast<size_t>(count));
    return count == 0 || file.ReadAll(contents.ids.data(), count * kIdSize);
}

// True when the file has the shape a write gives it, so that it may stand as the last good copy.
bool HasWholeShape(const qel::String& path) {
    qel::FileStream file;
    if (!file.Open(path.GetText(), qel::kFileOpenRead)) return false;
    int64_t size = file.GetSize();
    return size >= kHeaderSize && (size - kHeaderSize) % kIdSize == 0;
}

// Header and ids (ascending) as one file; keep names where the replaced file stays (may be empty).
bool WriteHistoryBytes(const qel::String& path, int32_t total, const MsgIndex* ids, int32_t count,
                       const qel::String& keep) {
    std::vector<uint8_t> bytes(size_t(kHeaderSize + int64_t(count) * kIdSize));
    WriteInt32LE(total, bytes.data());
    if (count > 0) std::memcpy(bytes.data() + kHeaderSize, ids, size_t(count) * kIdSize);
    return qel::platform::WriteFileReplacing(PathView(path), bytes.data(), bytes.size(), PathView(keep));
}

// A copy of a damaged file is kept; its whole ids and those of its last good copy are read instead
// and written in its place, so that no read message of either is lost.
void RecoverDamagedHistory(const qel::String& path, HistoryContents& contents) {
    qel::String kept = KeepDamagedCopy(path);
    qel::String previous = path + kPreviousCopyEnding;
    HistoryContents prior;
    bool recovered = qel::IsFileExist(previous.GetText()) && ReadHistoryContents(previous, prior) && !prior.damaged;
    if (recovered) {
        contents.ids.insert(contents.ids.end(), prior.ids.begin(), prior.ids.end());
        contents.total = std::max(contents.total, prior.total);
    }
    std::sort(contents.ids.begin(), contents.ids.end(), IdBefore);
    contents.ids.erase(std::unique(contents.ids.begin(), contents.ids.end(), IdSame), contents.ids.end());
    // Nothing goes over a damaged file of which no copy could be kept; one without a whole id has
    // nothing worth its name once its copy is kept.
    bool replaced = false;
    if (!kept.IsEmpty() && contents.ids.empty()) {
        replaced = qel::RemoveFile(path.GetText());
    } else if (!kept.IsEmpty()) {
        replaced =
            WriteHistoryBytes(path, contents.total, contents.ids.data(), int32_t(contents.ids.size()), qel::String());
        if (!replaced) qel::LogError(u"Create History File <%s> error!", path);
    }
    LogDamagedFile(path, kept, recovered ? previous : qel::String(), replaced);
}

}  // namespace

MsgIndex GetMsgIndex(const qel::String& message) {
    int length = message.GetLength();
    std::vector<uint8_t> bytes(size_t(length) * 2);
    for (int i = 0; i < length; ++i) {
        char16_t unit = message.GetChar(i);
        bytes[2 * i] = uint8_t(unit);
        bytes[2 * i + 1] = uint8_t(unit >> 8);
    }
    MsgIndex id;
    qel::GetMD5(bytes.data(), int32_t(bytes.size()), id.bytes);
    return id;
}

MsgHistory::MsgHistory(const qel::String& script) : name(script), path(HistoryPath(script)) {
    if (path.IsEmpty()) {
        qel::LogInfo(u"脚本名称<%s>不能作为文件名，阅读记录只保存在内存中", script);
        return;
    }
    ReadHistoryFile();
}

MsgHistory::~MsgHistory() { WriteHistoryFile(); }

void MsgHistory::ReadHistoryFile() {
    if (!qel::IsFileExist(path.GetText())) return;
    HistoryContents contents;
    if (!ReadHistoryContents(path, contents)) {
        qel::LogError(u"Open History File <%s> error!", path);
        return;
    }
    if (contents.damaged) RecoverDamagedHistory(path, contents);
    // Sorted once, then appended in order: inserting a shuffled file id by id would move the set
    // over and over.
    std::sort(contents.ids.begin(), contents.ids.end(), IdBefore);
    for (const MsgIndex& id : contents.ids) read_set.Add(id);
}

bool MsgHistory::WriteHistoryFile() {
    int32_t count = read_set.GetCount();
    if (count == 0) return true;
    if (path.IsEmpty()) return false;
    std::vector<MsgIndex> ids(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) ids[size_t(i)] = *read_set.GetItem(i);
    // The file it replaces stays as the last good copy when it has the shape of one.
    qel::String keep;
    if (qel::IsFileExist(path.GetText()) && HasWholeShape(path)) keep = path + kPreviousCopyEnding;
    if (!WriteHistoryBytes(path, all_set.GetCount(), ids.data(), count, keep)) {
        qel::LogError(u"Create History File <%s> error!", path);
        return false;
    }
    return true;
}

void MsgHistory::RemoveUnknownMessages() {
    std::vector<MsgIndex> read;
    for (int32_t i = 0; i < read_set.GetCount(); ++i) read.push_back(*read_set.GetItem(i));
    read_set.Clear();
    for (const MsgIndex& id : read) {
        if (all_set.Find(id) >= 0) read_set.Add(id);
    }
}

bool MsgHistory::MarkMessageRead(const qel::String& message) {
    MsgIndex id = GetMsgIndex(message);
    if (all_set.Find(id) < 0) {
        qel::LogInfo(u"没有找到下面这句话： %s", message);
        return false;
    }
    read_set.Add(id);
    return true;
}

bool MsgHistory::IsMessageRead(const qel::String& message) const {
    return read_set.Find(GetMsgIndex(message)) >= 0;
}

MsgHistory* OpenScriptHistory(const qel::String& script) {
    for (int32_t i = OpenHistories.GetCount() - 1; i >= 0; --i) {
        MsgHistory* record = *OpenHistories.GetItem(i);
        if (record->GetName().Compare(script) == 0) {
            ++record->reference_count;
            return record;
        }
    }
    auto* record = new MsgHistory(script);
    OpenHistories.Add(record);
    return record;
}

void ReleaseScriptHistory(MsgHistory* record) {
    if (record == nullptr) return;
    if (--record->reference_count > 0) return;
    for (int32_t i = OpenHistories.GetCount() - 1; i >= 0; --i) {
        if (*OpenHistories.GetItem(i) == record) {
            OpenHistories.Delete(i);
            break;
        }
    }
    delete record;
}

bool ReadHistoryCounts(const qel::String& script, int32_t& read, int32_t& total) {
    qel::String path = HistoryPath(script);
    if (path.IsEmpty() || !qel::IsFileExist(path.GetText())) return false;
    qel::FileStream file;
    if (!file.Open(path.GetText(), qel::kFileOpenRead)) return false;
    int64_t size = file.GetSize();
    uint8_t header[kHeaderSize];
    if (size < kHeaderSize || !file.ReadAll(header, kHeaderSize)) return false;
    total = ReadInt32LE(header);
    read = int32_t(std::min<int64_t>((size - kHeaderSize) / kIdSize, INT32_MAX));
    return true;
}

}  // namespace avg::history
