#pragma once
// The modes of picdump; each returns the program's exit status and writes its own messages.
#include <cstdio>
#include <string>
#include <vector>

namespace picdump {

// picdump --info PICTURE: the size, then one line per layer (or the colour type of a TEX picture).
int RunInfo(const std::string& picture, std::FILE* out);
// picdump [--same] PICTURE OUT.png: the picture drawn over transparent black, as an RGBA PNG.
int RunPicture(const std::string& picture, const std::string& png_path, bool same);
// picdump --text TEXT --face NAME --size N [--bold] [--italic] [--width W] OUT.png: the text drawn
// by the engine's tile font, as white with the coverage as alpha. args[0] is "--text"; 2 (and no
// message) for wrong arguments.
int RunText(const std::vector<std::string>& args);
// picdump --message TEXT [--vertical] [--code CC] OUT.png: a story message laid out by the message
// box on an 800 x 600 canvas, listed on the output and drawn as --text draws. args[0] is
// "--message"; 2 (and no message) for wrong arguments.
int RunMessage(const std::vector<std::string>& args);

// Writes rows of RGBA pixels, top row first; no file is left behind on failure.
bool WriteRGBAPNG(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace picdump
