/*
 * Turns the engine's compile notes into English lines for a script's author. Text and Number bring
 * engine strings and integers into std::u16string, where Describe builds the sentence for each
 * note kind, adding the host declaration when the note's name is a bound host function and place
 * phrases from end_line. DescribeCompileNote converts one sentence back to String;
 * DescribeCompileNotes prefixes each with "path:line: " and adds one closing line counting the
 * notes the engine counted but did not keep.
 */
#include "engine/script/VexaCompileReport.h"

#include <cstdio>
#include <string>

#include "engine/script/VexaEngine.h"

namespace qel {

namespace {

// Copies GetLength() units; a null buffer is replaced by the literal u"".
std::u16string Text(const String& text)
{
    return std::u16string(text.GetText() != nullptr ? text.GetText() : u"", size_t(text.GetLength()));
}

// to_string yields only ASCII digits and a minus sign, so widening each char gives one UTF-16 unit
// apiece: -12 becomes u"-12".
std::u16string Number(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// " (U+FF08)" for a character a reader may not tell from a look-alike.
std::u16string CodePoints(const String& text)
{
    std::u16string points;
    for (int i = 0; i < text.GetLength(); ++i) {
        uint32_t unit = uint32_t(text.GetChar(i));
        // A high surrogate with a unit after it is joined with that unit into one code point, e.g.
        // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a high surrogate in last
        // place is printed as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.GetLength()) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text.GetChar(++i)) - 0xDC00);
        }
        char code[16];
        // %04X pads to at least four hex digits (U+0041) and prints more above 0xFFFF (U+1F600).
        std::snprintf(code, sizeof code, "U+%04X", unsigned(unit));
        // Code points are separated by single spaces; an empty text still yields " ()".
        points += (points.empty() ? u"" : u" ") + std::u16string(code, code + std::char_traits<char>::length(code));
    }
    return u" (" + points + u")";
}

// ", and with it the text up to the ")" on line N" when the skip went past the call's own line.
std::u16string PassedOverWith(const VexaCompileNote& note)
{
    if (note.end_line <= note.line && !note.ran_on) return std::u16string();
    return u", and with it the text up to the \")\" on line " + Number(note.end_line);
}

std::u16string Describe(const VexaEngine& engine, const VexaCompileNote& note)
{
    const std::u16string name = Text(note.name);
    // True only when the passed-over text reached a later line; kinds that use it mention the end
    // line only then.
    const bool further = note.end_line > note.line;
    std::u16string declared;
    // Only names bound as host functions get their declaration quoted; for any other name the
    // phrase stays empty.
    if (const VexaFuncMap* binding = engine.FindFuncMap(note.name))
        declared = u" \"" + Text(GetDeclaration(note.name, *binding)) + u"\"";
    switch (note.kind) {
    case VexaCompileNoteKind::UnknownCall:
        return name + u": no command of that name, nor a function defined above: the call is left out";
    case VexaCompileNoteKind::CallDoesNotFit:
        return name + u": the arguments do not fit" + declared + u": the call is left out" + PassedOverWith(note);
    case VexaCompileNoteKind::CallUnterminated:
        return name + u": a string of its arguments has no closing quote: the call is left out" + PassedOverWith(note);
    case VexaCompileNoteKind::CallUnclosed:
        // An end_line of 0 means no ")" was found, so the text ran to its end.
        return name + u": no \")\" closes the call: the text after its arguments up to " +
               (note.end_line > 0 ? u"the next \")\" (line " + Number(note.end_line) + u")"
                                  : std::u16string(u"the end of the text")) +
               u" is read into it and left out";
    case VexaCompileNoteKind::CallSurplusArguments:
        return name + u": more arguments than" + declared + u" takes: those after its parameters" +
               (further ? u" (up to line " + Number(note.end_line) + u")" : std::u16string()) +
               u" are passed over, and the call runs without them";
    case VexaCompileNoteKind::ScriptCallArguments:
        return name + u": a function of the script takes no arguments: the words after its \"(\"" +
               (further ? u" up to line " + Number(note.end_line) : std::u16string()) + u" are passed over";
    case VexaCompileNoteKind::ScriptCallUnclosed:
        // With end_line 0 nothing was passed over, so only the part about the next statement is
        // said.
        return name + u": no \")\" closes the call's \"(\": " +
               (note.end_line > 0 ? u"the words after it up to line " + Number(note.end_line) +
                                        u" are passed over, and "
                                  : std::u16string()) +
               u"what follows compiles as the next statement";
    case VexaCompileNoteKind::ScriptCallStatements:
        return name + u": a function of the script takes no arguments: what stands between its parentheses (up to "
                      u"the \")\" on line " +
               Number(note.end_line) + u") is not given to it but read as the statements after the call";
    case VexaCompileNoteKind::Unterminated:
        return u"a string without its closing quote: it runs to the end of the line";
    case VexaCompileNoteKind::UnknownCharacter:
        return u"\"" + name + u"\"" + CodePoints(note.name) +
               u" is no part of the language: the compile reads it as the end of the text";
    case VexaCompileNoteKind::ConditionTail:
        return u"the if's condition is one comparison: what follows it up to the next \")\"" +
               (further ? u" (line " + Number(note.end_line) + u")" : std::u16string()) + u" is passed over";
    case VexaCompileNoteKind::ConditionUnclosed:
        return u"no \")\" closes the if's condition: the text after its comparison up to " +
               (note.end_line > 0 ? u"the next \")\" (line " + Number(note.end_line) + u")"
                                  : std::u16string(u"the end of the text")) +
               u" is read into it and left out";
    case VexaCompileNoteKind::StatementTail:
        return u"a body without braces is one statement: what follows it up to the next \";\"" +
               (further ? u" (line " + Number(note.end_line) + u")" : std::u16string()) + u" is passed over";
    case VexaCompileNoteKind::NameAlone:
        return name + u" is followed by neither \"(\" nor \":\": it does nothing";
    case VexaCompileNoteKind::BadCondition:
        return u"the if's condition cannot be read: it is one comparison of two terms in parentheses";
    case VexaCompileNoteKind::DuplicateLabel:
        return u"the label " + name + u" stands twice in its function";
    case VexaCompileNoteKind::MissingLabel:
        return u"goto " + name + u": the function " + Text(note.func) + u" has no label " + name +
               u": the jump fails when it runs, and the story ends there";
    case VexaCompileNoteKind::BadDeclaration:
        return u"the variable " + name + u" cannot be declared";
    case VexaCompileNoteKind::BadInitialiser:
        return u"the value given to the variable " + name + u" cannot be read";
    case VexaCompileNoteKind::DuplicateFunction:
        return u"the function " + name + u" is defined a second time: compiling stops here";
    case VexaCompileNoteKind::FunctionUnclosed:
        return u"the function " + name +
               u": the text ends before the \"}\" that closes its body: the function is left out and compiling stops";
    case VexaCompileNoteKind::FunctionFailed:
        return u"the function " + name + u" does not compile: it is left out and compiling stops here";
    case VexaCompileNoteKind::ScriptEnd:
        // The function and its end line are only named when the note records a function that ended
        // before the stray word.
        return u"\"" + name + u"\" starts no function: compiling stops here and the rest of the file is not read" +
               (note.func.IsEmpty() ? std::u16string()
                                    : u" (the function " + Text(note.func) + u" ends on line " +
                                          Number(note.end_line) + u", before it)");
    }
    // Reached only for a kind value outside the enum's cases; the bare name is returned.
    return name;
}

} // namespace

String DescribeCompileNote(const VexaEngine& engine, const VexaCompileNote& note)
{
    const std::u16string text = Describe(engine, note);
    // The length is passed explicitly rather than relying on the terminator.
    return String(text.c_str(), int(text.size()));
}

std::vector<String> DescribeCompileNotes(const VexaEngine& engine, const String& path)
{
    std::vector<String> lines;
    for (const VexaCompileNote& note : engine.compile_notes) {
        // Each line reads "path:line: description", one per kept note in the order the engine
        // stored them.
        String line = path;
        line.Append(u":");
        line.Append(Number(note.line).c_str());
        line.Append(u": ");
        line.Append(DescribeCompileNote(engine, note));
        lines.push_back(line);
    }
    // compile_note_count counts every note, kept or not, so the difference is the number dropped:
    // a count of 120 with 100 kept gives "path: and 20 more left out".
    const int64_t more = engine.compile_note_count - int64_t(engine.compile_notes.size());
    if (more > 0) {
        String line = path;
        line.Append((u": and " + Number(more) + u" more left out").c_str());
        lines.push_back(line);
    }
    return lines;
}

} // namespace qel
