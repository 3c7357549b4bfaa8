#pragma once
// The binary interface shared by the engine and every plug-in library: the exports of the plug-in
// handshake and the operation tables of each kind. Plain C types only, so that plug-ins build
// without the engine. Table sizes are always taken with sizeof. bool results are one byte.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define QEL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QEL_PLUGIN_EXPORT extern "C"
#endif

// ---- handshake exports ------------------------------------------------------------------------

// ---- log (plug-in slot 1) ---------------------------------------------------------------------

// The log's operation table. Texts are terminated UTF-16 unless a length is given; 8-bit texts
// come with their code page. A length of -1 means up to the terminator.
#define QEL_LOG_INTERFACE_VERSION 2

struct LogPlugInInterface {
    bool (*Open)(const char16_t* folder, const char16_t* name, int code_page, bool show_errors);
    void (*Close)();
    void (*WriteNewLine)();
    void (*WriteW)(const char16_t* text, int length);
    void (*WriteLineW)(const char16_t* text);
    void (*WriteA)(int code_page, const char* text, int length);
    void (*WriteLineA)(int code_page, const char* text);
    void (*ShowMessageW)(const char16_t* text);
    void (*ShowMessageA)(int code_page, const char* text);
    void (*WriteErrorW)(const char16_t* text);
    void (*WriteErrorA)(int code_page, const char* text);
};

// ---- compression ("Compress.<Method>") --------------------------------------------------------

// ---- audio decoders ("Audio.<Name>") ----------------------------------------------------------

// ---- input ("Keyboard.<Name>") ----------------------------------------------------------------

// ---- start-up plug-in ("Vantor") --------------------------------------------------------------

// ---- movie decoder ("Cinevra") ----------------------------------------------------------------
