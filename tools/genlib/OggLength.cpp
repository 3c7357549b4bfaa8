/*
 * Reads the playing length of an Ogg Vorbis file held in memory. The whole file goes into one
 * libogg sync buffer, and then every page is pulled out in turn. The first page must carry the
 * Vorbis identification header, which gives the sample rate. The last non-negative granule
 * position seen is the sample count. The length is that count divided by the rate.
 */
#include "tools/genlib/OggLength.h"

#include <ogg/ogg.h>

#include <cstring>

namespace gen {

bool OggVorbisLength(const std::vector<uint8_t>& file, double& seconds, std::string& error) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    if (buffer == nullptr) {
        ogg_sync_clear(&sync);
        error = "the file is too large";
        return false;
    }
    if (!file.empty()) std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_page page;
    long rate = 0;
    ogg_int64_t last = -1;
    bool first = true;
    int result = 0;
    // With the whole file already written, pageout returns 1 for each page, a negative value after
    // skipping unsynced bytes, and 0 once the data is used up.
    while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
        if (result < 0) continue;  // bytes skipped before a page; the pages themselves are checked
        if (first) {
            // The identification header: packet type 1, "vorbis", version, channels, rate.
            const unsigned char* body = page.body;
            if (page.body_len < 16 || body[0] != 1 || std::memcmp(body + 1, "vorbis", 6) != 0) break;
            // The rate is little-endian at offsets 12 to 15: one type byte, six name bytes, four
            // version bytes and one channel byte come first.
            rate = long(body[12]) | long(body[13]) << 8 | long(body[14]) << 16 | long(body[15]) << 24;
            first = false;
        }
        // A granule position of -1 means no packet ends on that page, so such pages leave the last
        // position unchanged.
        if (ogg_page_granulepos(&page) >= 0) last = ogg_page_granulepos(&page);
    }
    ogg_sync_clear(&sync);
    if (first) {
        error = "no Vorbis identification header";
        return false;
    }
    if (rate <= 0 || last < 0) {
        error = rate <= 0 ? "no sample rate" : "no page with a sample position";
        return false;
    }
    // For example, 441000 samples at 44100 Hz give 10 seconds.
    seconds = double(last) / double(rate);
    return true;
}

}  // namespace gen
