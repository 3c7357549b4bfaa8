#pragma once
// The movie list: the game's movies as picture buttons in rows of three, read from the data
// script "Movie.CPP" (one "SetMovie(movie, sound track)" call per movie). A movie not seen yet
// shows the placeholder and cannot be played; a seen one plays full screen with its sound track,
// and the list comes back when it ends. Main thread only, with the OpenGL context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "game/screens/KSFlowObject.h"
#include "game/screens/ScreenDrawing.h"

namespace qel {
class KPT;
class VexaVM;
}

namespace qel::gui {
class Button;
}

namespace avg {

class KSFrameButton;

struct MovieData {
    qel::String name;
    qel::String sound;
};

class Movie : public KSTitleFlow {
public:
    Movie();
    ~Movie() override;

    // Binds the command of "Movie.CPP" to the screen; false when the engine refuses it.
    static bool BindCommands(qel::VexaVM& engine, Movie* screen);

    // The data script's "void SetMovie(string,string)": a new entry.
    void SetMovie(const char16_t* name, const char16_t* sound);
    // The background stretched over the canvas.
    void Draw() override;
    // The background picture stands.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background.get()); }
    // Stops the music and both sound-effect channels and calls the button's movie; playing from
    // the list does not mark the movie seen.
    void PlayMovieEntry(qel::gui::Button* sender);

    const std::vector<KSFrameButton*>& GetButtons() const { return buttons_; }

    qel::ObjectList<MovieData> entries;
    std::unique_ptr<qel::KPT> background;
    std::unique_ptr<qel::KPT> placeholder;
    std::unique_ptr<qel::KPT> thumbnails;

private:
    void ReadMovieTable();
    void BuildButtons();

    // Owned by the flow's objects; index i is entry i.
    std::vector<KSFrameButton*> buttons_;
};

}  // namespace avg
