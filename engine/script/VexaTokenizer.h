#pragma once
// The token cutter of Vexa text: script files and the declaration strings of host bindings.
//
// The token numbers are also the engine's type ids ("int" is 67 wherever a type is named), so
// they are part of the engine's vocabulary and never change.

#include <cstdint>

namespace qel {

enum VexaTokenType : int32_t {
    VexaToken_Unknown = 0,       // a character that starts no token; always one unit long
    VexaToken_End = 1,           // the end of the text (made by the reader, never by the cutter)
    VexaToken_Space = 2,
    VexaToken_LineComment = 3,
    VexaToken_BlockComment = 4,
    VexaToken_Identifier = 5,
    VexaToken_Integer = 6,       // also a character constant in single quotes
    VexaToken_Float = 7,         // a real number with the suffix f or F
    VexaToken_Double = 8,        // a real number without suffix
    VexaToken_String = 9,
    VexaToken_Heredoc = 10,      // a string in tripled double quotes
    VexaToken_Unterminated = 11, // a string or character constant cut by a line feed or the end
    VexaToken_Bits = 12,         // hexadecimal

    VexaToken_Add = 13, VexaToken_Sub, VexaToken_Mul, VexaToken_Div, VexaToken_Mod, VexaToken_At,
    VexaToken_AddAssign, VexaToken_SubAssign, VexaToken_MulAssign, VexaToken_DivAssign,
    VexaToken_ModAssign, VexaToken_OrAssign, VexaToken_AndAssign, VexaToken_XorAssign,
    VexaToken_ShlAssign, VexaToken_ShrAssign, VexaToken_UShrAssign, VexaToken_Inc, VexaToken_Dec,
    VexaToken_Dot,                                                         // 32
    VexaToken_Assign, VexaToken_Semicolon, VexaToken_Comma, VexaToken_LeftBrace,
    VexaToken_RightBrace, VexaToken_LeftParen, VexaToken_RightParen, VexaToken_LeftBracket,
    VexaToken_RightBracket, VexaToken_Ampersand,                           // 42
    VexaToken_BitOr, VexaToken_BitNot, VexaToken_BitXor, VexaToken_Shl, VexaToken_Shr,
    VexaToken_UShr,                                                        // 48
    VexaToken_Equal, VexaToken_NotEqual, VexaToken_Less, VexaToken_Greater, VexaToken_LessEqual,
    VexaToken_GreaterEqual,                                                // 54
    VexaToken_Question, VexaToken_Colon,                                   // 56
    VexaToken_If, VexaToken_Else, VexaToken_For, VexaToken_While, VexaToken_Bool, VexaToken_Import,
    VexaToken_Goto, VexaToken_Enum, VexaToken_Func, VexaToken_StringType, VexaToken_Int,
    VexaToken_Int8, VexaToken_Int16, VexaToken_Int64, VexaToken_Interface, VexaToken_UInt,
    VexaToken_UInt8, VexaToken_UInt16, VexaToken_UInt64, VexaToken_FloatType, VexaToken_Void,
    VexaToken_True, VexaToken_False, VexaToken_Return, VexaToken_Not, VexaToken_LogicAnd,
    VexaToken_LogicOr, VexaToken_LogicXor, VexaToken_Break, VexaToken_Continue, VexaToken_Const,
    VexaToken_Do, VexaToken_DoubleType, VexaToken_Switch, VexaToken_Case, VexaToken_Default,
    VexaToken_In, VexaToken_Out, VexaToken_InOut, VexaToken_Null, VexaToken_Class,
    VexaToken_Cast,                                                        // 98
};

// Type ids are the numbers of the type words.
enum VexaTypeId : int32_t {
    VexaType_Bool = VexaToken_Bool,          // 61
    VexaType_String = VexaToken_StringType,  // 66
    VexaType_Int = VexaToken_Int,            // 67 (also "int32")
    VexaType_Int8 = VexaToken_Int8,          // 68
    VexaType_Int16 = VexaToken_Int16,        // 69
    VexaType_Int64 = VexaToken_Int64,        // 70
    VexaType_UInt = VexaToken_UInt,          // 72 (also "uint32")
    VexaType_UInt8 = VexaToken_UInt8,        // 73
    VexaType_UInt16 = VexaToken_UInt16,      // 74
    VexaType_UInt64 = VexaToken_UInt64,      // 75
    VexaType_Float = VexaToken_FloatType,    // 76
    VexaType_Void = VexaToken_Void,          // 77
    VexaType_Double = VexaToken_DoubleType,  // 89
};

// Cuts one token at a time. It keeps no state between calls (its fields carry one call's work)
// and allocates nothing.
class VexaTokenizer {
public:
    // The kind of the token at the start of `text`, its length in UTF-16 units in `length`.
    // `left` is the number of units left in the text and must be at least 1; the token is at
    // least one unit long and never reaches past `left`.
    VexaTokenType GetToken(const char16_t* text, uint32_t left, uint32_t& length);

    const char16_t* text = nullptr;
    uint32_t left = 0;
    VexaTokenType kind = VexaToken_Unknown;
    uint32_t length = 0;

private:
    bool CutSpace();
    bool CutComment();
    bool CutConstant();
    bool CutNumber();
    bool CutQuoted(char16_t quote);
    bool CutHeredoc();
    bool CutIdentifier();
    bool CutWord();
    void Take(VexaTokenType token_kind, uint32_t token_length);
};

// The first word of the word table with this token number, or null for numbers without a word
// (0 to 12 and anything out of range). Two-word numbers give the first of the pair ("int" for 67,
// "&&" for 82).
const char16_t* GetTokenWord(int32_t token);

} // namespace qel
