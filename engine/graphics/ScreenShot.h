#pragma once
// Screenshots: the canvas as a 24-bit BMP file (rows from the bottom up, blue, green, red, each row
// padded with zero bytes to a multiple of 4, no colour table, so "colours used" and "important
// colours" are 0). Main thread only, with the context
// current; read before the buffer swap.
#include <cstdint>

namespace qel {

class Stream;

// The BMP of a width x height image whose rows (bottom row first, width x 3 bytes each, blue,
// green, red) lie tightly packed in pixels. False as soon as a write fails.
bool WriteBMP(Stream* stream, const std::uint8_t* pixels, int width, int height);

// A default file name in folder: the local date and time as "%4d-%02d-%02d %02d.%02d.%02d.%03d.BMP";
// false (logged) when it does not fit.
bool MakeScreenShotName(char16_t* name, int capacity, const char16_t* folder);

// Saves the whole canvas, scaled to width x height (-1 for either: the canvas size), to the file,
// or under the default name when file_name is null: in "<start folder>\ScreenShot", or, when the
// game folder takes no file, in "<pictures>\Larkwood\Kestrin" (with a line that says so). False
// when the folder or the file cannot be made, the pixels cannot be read, or a write or the flush
// fails; a file that was begun is then removed.
bool SaveScreenShot(const char16_t* file_name, int width, int height);

}  // namespace qel
