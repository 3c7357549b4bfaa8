#pragma once
// Shared pieces of the movie player's tests: movies of flat or split colours encoded in code, a
// mapped folder holding them as an archive, the real plug-in's folder, and a loop that plays a
// movie frame by frame as the main loop does.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/ArchiveFixtures.h"
#include "engine/core/KAR.h"
#include "engine/core/SystemPaths.h"
#include "engine/gui/TheoraMovie.h"
#include "engine/platform/HostPath.h"
#include "gui/FakeCinevra.h"
#include "plugins/cinevra/MovieFixtures.h"
#include "support/ProgramPlugIns.h"

namespace movie_test {

using Colour = std::array<uint8_t, 3>;

// The program's Plug-Ins folder, with the real movie and sound plug-ins.
inline void UseRealPlugIns() { qel::test::UseProgramPlugIns(); }

// A movie whose frames are all one Y'CbCr colour, or two: the left half left, the right half right.
inline cinevra_test::Bytes EncodeSplitMovie(int width, int height, int frames, Colour left, Colour right) {
    cinevra_test::MovieRecipe recipe = cinevra_test::SizedMovie(width, height, frames, 48);
    recipe.source = [width, left, right](int plane, int, int x, int) {
        int half = plane == 0 ? width / 2 : width / 4;
        return x < half ? left[size_t(plane)] : right[size_t(plane)];
    };
    return cinevra_test::EncodeMovie(recipe);
}

inline cinevra_test::Bytes EncodeFlatMovie(int width, int height, int frames, Colour colour) {
    return EncodeSplitMovie(width, height, frames, colour, colour);
}

inline Colour ToRGB(Colour ycc) {
    Colour rgb{};
    fake_cinevra::ToRGB(ycc.data(), rgb.data());
    return rgb;
}

// A folder of files served as an archive.
class MovieFolder {
public:
    void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
        qel::test::WriteHostFile(folder.Path() / name, bytes);
    }
    std::unique_ptr<qel::KAR> Open() const { return qel::OpenKAR(folder.Wide().c_str()); }

    qel::test::TempFolder folder;
};

// Updates and draws the movie as the main loop does, until done holds or the movie sets its flow
// state; true when done held. After is called after every draw. Each frame pauses two
// milliseconds at least, and 5000 frames at most are played (ten seconds on an idle machine).
inline bool Play(qel::TheoraMovie& movie, const std::function<bool()>& done,
                 const std::function<void()>& after = {}, int frames = 5000) {
    for (int frame = 0; frame < frames; ++frame) {
        movie.UpdateObject();
        movie.DrawObject();
        if (after) after();
        if (done && done()) return true;
        if (movie.GetFlowState() != qel::FlowObject::fosNone) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Plays to the end; true when the movie set its flow state in time.
inline bool PlayToEnd(qel::TheoraMovie& movie) {
    Play(movie, {});
    return movie.GetFlowState() != qel::FlowObject::fosNone;
}

}  // namespace movie_test
