/*
 * Turns the compile notes a VexaEngine kept into one English line each for a script's author.
 * DescribeCompileNotes walks engine.compile_notes in order and prefixes each note with the path
 * and the note's line. Describe picks the wording by the note's kind, quoting the name through
 * ToUtf8 and, for a stray character, its code points through CodePoints. When a note spans past
 * its line, or ran on, the wording adds where the passed-over text ends. The engine is only read,
 * and a last line counts the notes the engine counted but did not keep.
 */
#include "tools/vexa/CompileReport.h"

#include <cstdio>

#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"

namespace qel {

namespace {

// Reads a null text as empty, so a note with no name gives an empty string rather than a view of a
// null pointer.
std::string ToUtf8(const String& text)
{
    return platform::EncodeUtf8(
        std::u16string_view(text.GetText() != nullptr ? text.GetText() : u"", size_t(text.GetLength())));
}

// " (U+FF08)" for a character a reader may not tell from a look-alike.
std::string CodePoints(const String& text)
{
    std::string points;
    for (int i = 0; i < text.GetLength(); ++i) {
        uint32_t unit = uint32_t(text.GetChar(i));
        // A high surrogate with any unit after it is joined with that unit into one code point:
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; a high surrogate at the very
        // end stays alone.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.GetLength()) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text.GetChar(++i)) - 0xDC00);
        }
        char code[16];
        // Pads to at least four hex digits, so U+FF08 and U+1F600 both print whole.
        std::snprintf(code, sizeof code, "U+%04X", unsigned(unit));
        points += (points.empty() ? "" : " ") + std::string(code);
    }
    return " (" + points + ")";
}

std::string Describe(const VexaEngine& engine, const VexaCompileNote& note)
{
    const std::string name = ToUtf8(note.name);
    // True when the note spans more than its first line; the cases below then name end_line, and
    // where a call ran on they name it even when it is the same line.
    const bool further = note.end_line > note.line;
    switch (note.kind) {
    case VexaCompileNoteKind::UnknownCall:
        return name + ": no command of that name, nor a function defined above: the call is left out";
    case VexaCompileNoteKind::CallDoesNotFit: {
        std::string declared;
        // The declaration is quoted only when the name is bound on this engine; otherwise the line
        // goes without it.
        if (const VexaFuncMap* binding = engine.FindFuncMap(note.name))
            declared = " \"" + ToUtf8(GetDeclaration(note.name, *binding)) + "\"";
        return name + ": the arguments do not fit" + declared + ": the call is left out" +
               (further || note.ran_on ? ", and with it the text up to the \")\" on line " + std::to_string(note.end_line)
                                       : std::string());
    }
    case VexaCompileNoteKind::CallUnterminated:
        return name + ": a string of its arguments has no closing quote: the call is left out" +
               (further || note.ran_on ? ", and with it the text up to the \")\" on line " + std::to_string(note.end_line)
                                       : std::string());
    case VexaCompileNoteKind::CallUnclosed:
        // An end_line of 0 means no later ")" was found, so the text is read into the call up to
        // its end.
        return name + ": no \")\" closes the call: the text after its arguments up to " +
               (note.end_line > 0 ? "the next \")\" (line " + std::to_string(note.end_line) + ")"
                                  : std::string("the end of the text")) +
               " is read into it and left out";
    case VexaCompileNoteKind::ScriptCallArguments:
        return name + ": a function of the script takes no arguments: the words after its \"(\"" +
               (further ? " up to line " + std::to_string(note.end_line) : std::string()) + " are passed over";
    case VexaCompileNoteKind::ScriptCallUnclosed:
        return name + ": no \")\" closes the call's \"(\": " +
               (note.end_line > 0 ? "the words after it up to line " + std::to_string(note.end_line) +
                                        " are passed over, and "
                                  : std::string()) +
               "what follows compiles as the next statement";
    case VexaCompileNoteKind::Unterminated:
        return "a string without its closing quote: it runs to the end of the line";
    case VexaCompileNoteKind::UnknownCharacter:
        return "\"" + name + "\"" + CodePoints(note.name) +
               " is no part of the language: the compile reads it as the end of the text";
    case VexaCompileNoteKind::ConditionTail:
        return "the if's condition is one comparison: what follows it up to the next \")\"" +
               (further ? " (line " + std::to_string(note.end_line) + ")" : std::string()) + " is passed over";
    case VexaCompileNoteKind::ConditionUnclosed:
        return "no \")\" closes the if's condition: the text after its comparison up to " +
               (note.end_line > 0 ? "the next \")\" (line " + std::to_string(note.end_line) + ")"
                                  : std::string("the end of the text")) +
               " is read into it and left out";
    case VexaCompileNoteKind::StatementTail:
        return "a body without braces is one statement: what follows it up to the next \";\"" +
               (further ? " (line " + std::to_string(note.end_line) + ")" : std::string()) + " is passed over";
    case VexaCompileNoteKind::NameAlone:
        return name + " is followed by neither \"(\" nor \":\": it does nothing";
    case VexaCompileNoteKind::BadCondition:
        return "the if's condition cannot be read: it is one comparison of two terms in parentheses";
    case VexaCompileNoteKind::DuplicateLabel:
        return "the label " + name + " stands twice in its function";
    case VexaCompileNoteKind::BadDeclaration:
        return "the variable " + name + " cannot be declared";
    case VexaCompileNoteKind::BadInitialiser:
        return "the value given to the variable " + name + " cannot be read";
    case VexaCompileNoteKind::DuplicateFunction:
        return "the function " + name + " is defined a second time: compiling stops here";
    case VexaCompileNoteKind::FunctionUnclosed:
        return "the function " + name +
               ": the text ends before the \"}\" that closes its body: the function is left out and compiling stops";
    case VexaCompileNoteKind::FunctionFailed:
        return "the function " + name + " does not compile: it is left out and compiling stops here";
    case VexaCompileNoteKind::ScriptEnd:
        return "\"" + name + "\" starts no function: compiling stops here and the rest of the file is not read" +
               (note.func.IsEmpty() ? std::string()
                                    : " (the function " + ToUtf8(note.func) + " ends on line " +
                                          std::to_string(note.end_line) + ", before it)");
    }
    // Reached only for a kind the switch does not name; the line then holds just the name.
    return name;
}

} // namespace

std::vector<std::string> DescribeCompileNotes(const VexaEngine& engine, const std::string& path)
{
    std::vector<std::string> lines;
    for (const VexaCompileNote& note : engine.compile_notes)
        lines.push_back(path + ":" + std::to_string(note.line) + ": " + Describe(engine, note));
    // compile_note_count counts every note and compile_notes holds only those kept: with 105
    // counted and 100 kept, the last line reads "and 5 more left out"; nothing is added when all
    // were kept.
    const int64_t more = engine.compile_note_count - int64_t(engine.compile_notes.size());
    if (more > 0) lines.push_back(path + ": and " + std::to_string(more) + " more left out");
    return lines;
}

} // namespace qel
