#pragma once
// The playing length of an Ogg Vorbis file: the granule position of its last page (the number of
// samples per channel) over the sample rate of its identification header.
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// False, with the reason in error, for a file that is not a whole Ogg Vorbis stream.
bool OggVorbisLength(const std::vector<uint8_t>& file, double& seconds, std::string& error);

}  // namespace gen
