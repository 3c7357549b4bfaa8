#include "engine/script/VexaParse.h"

#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"

namespace qel {

VexaParse::VexaParse(VexaEngine* owner, const char16_t* source, int length)
    : token_start(source), engine(owner), text(source), cursor(source), left(0), noted_to(source),
      line_mark(source)
{
    if (source == nullptr) return;
    left = length >= 0 ? length : GetStrLen(source);
}

VexaTokenType VexaParse::GetToken(String& token_text)
{
    while (left > 0) {
        uint32_t length = 0;
        VexaTokenType kind = tokenizer.GetToken(cursor, uint32_t(left), length);
        const char16_t* start = cursor;
        cursor += length;
        left -= int32_t(length);
        if (take_notes && (kind == VexaToken_Unterminated || kind == VexaToken_Unknown))
            NoteToken(kind, start, length);
        if (kind == VexaToken_Unknown || kind == VexaToken_End) {
            token_start = start;
            end_at_character = true;
            return VexaToken_End;
        }
        if (kind == VexaToken_Space || kind == VexaToken_LineComment ||
            kind == VexaToken_BlockComment)
            continue;
        token_start = start;
        token_text.Set(start, int(length));
        return kind;
    }
    token_start = cursor;
    end_at_character = false;
    return VexaToken_End;
}

void VexaParse::NoteToken(VexaTokenType kind, const char16_t* start, uint32_t length)
{
    if (start < noted_to) return;
    if (kind == VexaToken_Unterminated) {
        Note(VexaCompileNoteKind::Unterminated, start);
    } else {
        // A character outside the basic plane is named whole: its two halves are one note.
        uint32_t units = 1;
        if (*start >= 0xD800 && *start < 0xDC00 && left > 0 && *cursor >= 0xDC00 && *cursor < 0xE000)
            units = 2;
        String character;
        character.Set(start, int(units));
        Note(VexaCompileNoteKind::UnknownCharacter, start, character);
        length = units;
    }
    noted_to = start + length;
}

VexaCompileNote* VexaParse::Note(VexaCompileNoteKind kind, const char16_t* at, const String& name,
                                 const char16_t* end)
{
    if (!take_notes || engine == nullptr) return nullptr;
    VexaCompileNote note;
    note.kind = kind;
    // Past the notes the engine keeps only the count goes on: no line is looked for.
    const bool kept = engine->compile_notes.size() < VexaEngine::kKeptCompileNotes;
    if (kept) {
        if (at != nullptr) note.line = GetLine(at);
        if (end != nullptr) note.end_line = GetLine(end);
        note.name = name;
    }
    engine->AddCompileNote(std::move(note));
    return kept ? &engine->compile_notes.back() : nullptr;
}

void VexaParse::NoteMissingLabels(const VexaFunc* func)
{
    if (!take_notes) return;
    for (int32_t i = 0; i < func->GetCommandCount(); ++i) {
        const auto* jump = dynamic_cast<const VexaGoto*>(func->commands.GetObject(i));
        if (jump == nullptr || func->FindLabel(jump->label) >= 0) continue;
        VexaCompileNote* note = Note(VexaCompileNoteKind::MissingLabel, nullptr, jump->label);
        if (note == nullptr) continue;
        note->line = size_t(i) < func->command_lines.size() ? func->command_lines[size_t(i)] : 0;
        note->func = func->name;
    }
}

void VexaParse::LineCommands(VexaFunc* func, const char16_t* at)
{
    if (func->command_lines.size() >= size_t(func->GetCommandCount())) return;
    const int32_t line = GetLine(at);
    func->command_lines.resize(size_t(func->GetCommandCount()), line);
}

int32_t VexaParse::GetLine(const char16_t* at)
{
    // From the place asked for last, forward or back: a call is noted after what its arguments
    // held, so the lines are asked for a little out of the text's order.
    for (; line_mark < at; ++line_mark)
        if (*line_mark == u'\n') ++line_at_mark;
    while (line_mark > at)
        if (*--line_mark == u'\n') --line_at_mark;
    return line_at_mark;
}

VexaTokenType VexaParse::PeekToken(String& token_text)
{
    const char16_t* saved_cursor = cursor;
    int32_t saved_left = left;
    VexaTokenType kind = GetToken(token_text);
    cursor = saved_cursor;
    left = saved_left;
    return kind;
}

bool VexaParse::SkipUntil(VexaTokenType kind, String& token_text)
{
    for (;;) {
        VexaTokenType token = GetToken(token_text);
        if (token == VexaToken_End) return false;
        if (token == kind) return true;
    }
}

void VexaParse::SkipNoting(VexaTokenType kind, VexaCompileNoteKind note)
{
    String token_text;
    VexaTokenType next = PeekToken(token_text);
    // An unrecognised character is read as the end, and read past as SkipUntil does.
    if (next == VexaToken_End || next == kind) {
        GetToken(token_text);
        return;
    }
    const char16_t* at = token_start;  // the first word passed over, as the peek found it
    SkipUntil(kind, token_text);
    Note(note, at, String(), token_start);
}

} // namespace qel
