#pragma once
// The record of read messages: for each story script, which of its messages the player has read,
// across runs and apart from saved games. A message is known by the MD5 digest of its text.
//
// The file "<user folder>\History\<script>.history": an int32 count of the script's distinct
// messages when it was written, then the read ids, 16 bytes each, in ascending byte order (the
// number of ids follows from the file's size). The file is outside input: its real size decides
// how much is read. Only a plain script name (not empty, not "." or "..", without "\", "/" or a
// zero unit) makes a file; a record of any other name lives in memory only. A file that is no
// header and whole ids (cut short, or with bytes over) is damaged: it is set aside, and its whole
// ids together with those of its last good copy are read and written back in its place
// (UserData.h). Main thread only.
#include <cstdint>

#include "engine/core/List.h"
#include "engine/core/OnlyList.h"
#include "engine/core/String.h"

namespace avg::history {

// The MD5 digest of a message's UTF-16LE units, in the order MD5 gives its bytes. Ids order as
// 16 unsigned bytes from the first.
struct MsgIndex {
    uint8_t bytes[16];
};

MsgIndex GetMsgIndex(const qel::String& message);

class MsgHistory {
public:
    // Reads the script's file when there is one. A file that cannot be read gives the error line
    // "Open History File <%s> error!" and no read ids.
    explicit MsgHistory(const qel::String& script);
    // Writes the file (WriteHistoryFile).
    ~MsgHistory();
    MsgHistory(const MsgHistory&) = delete;
    MsgHistory& operator=(const MsgHistory&) = delete;

    const qel::String& GetName() const { return name; }
    // Empty for a name that makes no file.
    const qel::String& GetPath() const { return path; }

    // Replaces the file with the count of collected messages and the read ids; nothing happens
    // while no message is read, so an earlier file stays. False with the error line
    // "Create History File <%s> error!" when it cannot be written (the old file and the ids in
    // memory stay), and false for a record without a file.
    bool WriteHistoryFile();
    // Drops the read ids of messages that were not collected, as after a script was changed.
    void RemoveUnknownMessages();

    // Collecting: the script's compilation hands over every message once.
    void ClearCollected() { all_set.Clear(); }
    void CollectMessage(const qel::String& message) { all_set.Add(GetMsgIndex(message)); }
    // Marks a collected message read; an unknown one is logged and not added (false).
    bool MarkMessageRead(const qel::String& message);
    bool IsMessageRead(const qel::String& message) const;
    int32_t GetReadCount() const { return read_set.GetCount(); }
    int32_t GetAllCount() const { return all_set.GetCount(); }

    int32_t reference_count = 1;

private:
    void ReadHistoryFile();

    qel::String name;
    qel::String path;
    qel::OnlyList<MsgIndex> read_set;
    qel::OnlyList<MsgIndex> all_set;
};

// The records in use; they are not owned by the list (ReleaseScriptHistory deletes them).
extern qel::List<MsgHistory*> OpenHistories;

// The open record of that script name (exact comparison) with one more reference, else a new one.
MsgHistory* OpenScriptHistory(const qel::String& script);
// One reference less; the last deletes the record (writing its file). Null is ignored.
void ReleaseScriptHistory(MsgHistory* record);

// The counts of a script's file without loading a record: the ids in it and its stored message
// count. False, both untouched, when there is no such file, it cannot be read, it is shorter than
// its header, or the name makes no file.
bool ReadHistoryCounts(const qel::String& script, int32_t& read, int32_t& total);

}  // namespace avg::history
