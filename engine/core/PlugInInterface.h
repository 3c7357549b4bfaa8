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

// ---- compression ("Compress.<Method>") --------------------------------------------------------

// ---- audio decoders ("Audio.<Name>") ----------------------------------------------------------

// ---- input ("Keyboard.<Name>") ----------------------------------------------------------------

// ---- start-up plug-in ("Vantor") --------------------------------------------------------------

// ---- movie decoder ("Cinevra") ----------------------------------------------------------------
