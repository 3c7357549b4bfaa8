#pragma once
// What a compile left out or refused, or what compiled but fails when it runs (a goto to a label
// its function lacks), with the line of the script text where the compiler found it. The compiler
// goes on where the language lets it (a call that fits nothing is left out, a stray word at the
// top ends the script) and logs a line without a place; these notes tell a checker of scripts
// where the text does not do what it says. Noting changes nothing of what compiles.

#include <cstdint>

#include "engine/core/String.h"

namespace qel {

enum class VexaCompileNoteKind {
    UnknownCall,        // name: neither a host function nor a script function compiled before
    CallDoesNotFit,     // name: a host function whose arguments do not fit its declaration;
                        // end_line: where the reader passed over them to
    CallUnterminated,   // name: a host function one of whose strings lacks its closing quote, so
                        // the call is left out; end_line: where the reader passed over it to
    CallUnclosed,       // name: a host call whose arguments fit but whose ")" is missing: the text
                        // after them up to the next ")" (end_line; 0: the end of the text) is
                        // passed over with the call
    ScriptCallArguments,  // name: a script function called with words between its parentheses,
                          // passed over (a script function takes none); end_line: where they end
    ScriptCallUnclosed,   // name: a script function whose "(" no ")" closes; end_line: where the
                          // words passed over after it end (0: none were)
    ScriptCallStatements,  // name: a script function whose parentheses hold statements (a call):
                           // they compile as statements of their own after the call; end_line:
                           // the ")" that closes the call's "("
    CallSurplusArguments,  // name: a host function given more arguments than it declares: those
                           // after its parameters are passed over; end_line: the list's ")"
    Unterminated,       // a string or character constant cut off by the end of its line
    UnknownCharacter,   // name: a character that starts no token; read as the end of the text
    ConditionTail,      // an if's words between its comparison and ")" (on end_line) passed over
    ConditionUnclosed,  // the same when they hold what no condition holds (";", "{", "}"): its
                        // ")" is missing; end_line: the ")" found (0: the end of the text)
    StatementTail,      // words after an unbraced statement up to ";" (on end_line) passed over
    NameAlone,          // name: a name followed by neither "(" nor ":", which does nothing
    BadCondition,       // an if whose condition is no comparison of two terms
    DuplicateLabel,     // name: the label
    MissingLabel,       // name: the label of a goto that its function (func) does not define: the
                        // jump compiles and fails when it runs
    BadDeclaration,     // name: a variable that cannot be declared
    BadInitialiser,     // name: a variable whose initial value is no term
    DuplicateFunction,  // name: a function defined again; compiling stops
    FunctionUnclosed,   // name: the text ends inside the function's body; compiling stops
    FunctionFailed,     // name: the function's body does not compile; compiling stops
    ScriptEnd,          // name: a word at the top that starts no function; the rest is not read;
                        // func and end_line: the function that ended before it, and where
};

struct VexaCompileNote {
    VexaCompileNoteKind kind = VexaCompileNoteKind::UnknownCall;
    int32_t line = 0;      // from 1
    int32_t end_line = 0;  // the kinds above that pass over text up to a place; else 0
    // The text passed over held what no argument list holds (";", "{", "}", "(") or ran to the end
    // of the text: statements after the call were read into it.
    bool ran_on = false;
    String name;
    String func;  // ScriptEnd and MissingLabel
};

} // namespace qel
