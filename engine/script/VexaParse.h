#pragma once
// The reader of Vexa text. Every reader of Vexa text goes through it: script files and the
// declaration strings of host bindings. It lives on the stack of the operation that reads one
// text and owns nothing; the text must outlive it.

#include <cstdint>

#include "engine/core/String.h"
#include "engine/script/VexaCompileNote.h"
#include "engine/script/VexaTokenizer.h"

namespace qel {

class VexaCompInterface;
class VexaEngine;
class VexaFunc;
class VexaSystemFuncCallFixed;
class VexaValueInterface;
struct VexaFuncMap;

// The text between the quotes of a string constant with its escapes resolved: \t, \n, \r, \",
// \\ and \' become one unit; a backslash before anything else stays with it.
String UnescapeString(const char16_t* text, int length);

class VexaParse {
public:
    // `length` in UTF-16 units; -1 reads up to the terminating zero unit.
    VexaParse(VexaEngine* engine, const char16_t* text, int length);

    // The next significant token: white space and comments are passed over. Returns
    // VexaToken_End when nothing is left or an unrecognised character comes (the cursor then
    // stays behind it); on the end `token_text` keeps what it held.
    VexaTokenType GetToken(String& token_text);
    // GetToken without moving on.
    VexaTokenType PeekToken(String& token_text);
    // Reads tokens up to and including one of kind `kind`; false when the end comes first.
    bool SkipUntil(VexaTokenType kind, String& token_text);
    // SkipUntil, with a note of kind `note` when a word is passed over before it.
    void SkipNoting(VexaTokenType kind, VexaCompileNoteKind note);

    // Compiles a function body after "func" and the name: false when the text ends first, an
    // if cannot be compiled or a label is a duplicate.
    bool ParseFunc(VexaFunc* func);
    // One braced block or one statement up to its ";".
    bool ParseStatement(VexaFunc* func);
    // An if statement after its keyword; false when the condition cannot be compiled.
    bool ParseIf(VexaFunc* func);
    // A declaration after its type word.
    void ParseValueDefine(VexaFunc* func, VexaTokenType type);
    // The argument list of a call of `binding`, after its "(", packed into one word per
    // parameter (string texts go to the engine's literal pool). Null when an argument does not
    // fit (or is a string without its closing quote); the list is then passed over up to the
    // next ")".
    VexaSystemFuncCallFixed* ParseSystemFuncCall(const VexaFuncMap* binding);
    // One operand: a literal, a bound host variable or a bound host function's result; null
    // (with a log line for a name that cannot be read) when the tokens make none.
    VexaValueInterface* ParseTerm(VexaFunc* func);
    // "(" term operator term ... ")": a new comparison, or null.
    VexaCompInterface* ParseCompare(VexaFunc* func);
    // The next token's number when it is a comparison operator or ")", else 0.
    int32_t ParseCompareOperator();

    // Deepest nesting of statements (ifs within ifs) that a function body may have.
    static constexpr int kMaxNesting = 512;

    // When set (by AddScript), what the compile leaves out is noted in the engine with its line:
    // `at` and `end` are places in the text, `end` only for the notes that have an end line.
    // The note made, or null when none is kept.
    VexaCompileNote* Note(VexaCompileNoteKind kind, const char16_t* at, const String& name = String(),
                          const char16_t* end = nullptr);
    // Notes every goto of a function just compiled whose label the function does not define, with
    // the line of the goto.
    void NoteMissingLabels(const VexaFunc* func);
    bool take_notes = false;
    // The line (from 1) of a place in the text.
    int32_t GetLine(const char16_t* at);
    // Whether the statement that failed last met the end of the text (a body whose "}" is
    // missing), rather than failing of its own (an if, a label).
    bool text_ended = false;
    // Where the token GetToken gave last starts (after the end: the end of the text).
    const char16_t* token_start = nullptr;
    // Whether the end GetToken (or PeekToken) gave last was an unrecognised character, which the
    // reading goes on past, rather than the end of the text.
    bool end_at_character = false;

    VexaEngine* engine;
    const char16_t* text;
    const char16_t* cursor;
    int32_t left;
    VexaTokenizer tokenizer;

private:
    int nesting = 0;
    bool too_deep = false;  // set once the nesting passed kMaxNesting: the function fails
    // Set when the argument a host call failed on is a string without its closing quote.
    bool string_cut = false;
    // Of the last argument list read: whether the text passed over up to its ")" held what no
    // list holds (";", "{", "}", "("), or ran to the end of the text (then list_to_end): its ")"
    // was lost and what follows was read into it.
    bool list_ran_on = false;
    bool list_to_end = false;
    // Whether the skip to the list's ")" passed over a word other than ",".
    bool list_surplus = false;
    // The cutter's own notes (a cut-off constant, an unknown character) are made once, for the
    // text up to here: a peek reads the same token again.
    const char16_t* noted_to = nullptr;
    // The line number of a place read before: lines are counted on from there.
    const char16_t* line_mark = nullptr;
    int32_t line_at_mark = 1;

    // A cut-off constant or an unknown character, just cut.
    void NoteToken(VexaTokenType kind, const char16_t* start, uint32_t length);
    bool ParseStatementStart(VexaFunc* func, VexaTokenType kind, const String& token_text,
                             const char16_t* at);
    void ParseCall(VexaFunc* func, const String& name, const char16_t* at);
    void ParseScriptCallArguments(const String& name, const char16_t* at);
    // Whether a ")" closes `depth` open parentheses before a ";", "{", "}" or the end comes; its
    // place in `close`. Reads ahead and moves nothing on.
    bool FindsClosingParen(int depth, const char16_t*& close);
    bool PackArgument(int32_t param, uint32_t& word);
    // Passes over the rest of an argument list up to and including its ")", setting list_ran_on,
    // list_to_end and list_surplus; a "(" counts as what no list holds when `paren_ran_on`.
    void SkipListTail(bool paren_ran_on);
    // Gives the commands appended to `func` since the last call the line of `at`.
    void LineCommands(VexaFunc* func, const char16_t* at);
    VexaValueInterface* ParseNameTerm(const String& name);
};

} // namespace qel
