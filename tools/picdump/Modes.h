#pragma once
// The modes of picdump; each returns the program's exit status and writes its own messages.
#include <cstdio>
#include <string>

namespace picdump {

// picdump --info PICTURE: the size, then one line per layer (or the colour type of a TEX picture).
int RunInfo(const std::string& picture, std::FILE* out);
// picdump [--same] PICTURE OUT.png: the picture drawn over transparent black, as an RGBA PNG.
int RunPicture(const std::string& picture, const std::string& png_path, bool same);

// Writes rows of RGBA pixels, top row first; no file is left behind on failure.
bool WriteRGBAPNG(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace picdump
