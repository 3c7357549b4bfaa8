#pragma once
// qel::MovieFrameTextures: how a movie's frames reach the screen. RGB frames go into one texture
// (two-dimensional of the frame's size where the driver takes any size, else a rectangle texture,
// else one of the next powers of two); Y'CbCr frames go into three luminance textures that a
// fragment program converts while drawing. With pixel buffer objects every upload goes through a
// buffer, and the picture shown is then the frame uploaded one step earlier.
//
// The picture is scaled to fit the canvas and centred. Main thread only, with the context current;
// uploads run while the caller holds the decode thread's lock and copy what they need.
#include <cstdint>
#include <memory>

namespace qel {

class GLSL;
class PBO;
class Texture2D;
struct MovieFrame;

class MovieFrameTextures {
public:
    MovieFrameTextures(int32_t width, int32_t height);
    ~MovieFrameTextures();
    MovieFrameTextures(const MovieFrameTextures&) = delete;
    MovieFrameTextures& operator=(const MovieFrameTextures&) = delete;

    // With three texture units and GLSL, makes the fragment program from the source (the movie's
    // own by default); true when it compiled and frames should come as planes. A program that does
    // not compile is deleted (the program's log tells why).
    bool PrepareShader(const char* source = kFragmentProgram);
    // The graphics card could run the fragment program (three texture units and GLSL).
    static bool CanUseShader();
    // Scale to fit a canvas of that size, centred.
    void Fit(int canvas_width, int canvas_height);
    // Uploads one frame; the first makes the textures (and buffers). False, with a line, when a
    // texture cannot be made.
    bool Upload(const MovieFrame& frame);
    // Draws the last upload; nothing before the first.
    void Draw();

    bool HasShader() const { return shader != nullptr; }
    float GetLeft() const { return left; }
    float GetTop() const { return top; }
    float GetScale() const { return scale; }
    float GetDrawWidth() const { return draw_width; }
    float GetDrawHeight() const { return draw_height; }
    // The program's source: 18 lines of 8-bit text, each ended by a line feed.
    static const char kFragmentProgram[];
    // Frames uploaded so far.
    int32_t GetUploadCount() const { return uploads; }
    // The kind of the RGB texture's target (0 before the first RGB upload).
    unsigned GetRGBTarget() const;

private:
    bool UploadRGB(const MovieFrame& frame);
    bool UploadPlanes(const MovieFrame& frame);
    void DrawPlanes();

    int32_t width;
    int32_t height;
    std::unique_ptr<Texture2D> rgb_texture;
    std::unique_ptr<GLSL> shader;
    std::unique_ptr<Texture2D> plane_textures[3];  // Y', Cb, Cr
    std::unique_ptr<PBO> rgb_pbo;
    std::unique_ptr<PBO> plane_pbos[3];
    float left = 0;
    float top = 0;
    float view_x = 0;
    float view_y = 0;
    float view_w = 1;
    float view_h = 1;
    float scale = 1;
    float draw_width = 0;
    float draw_height = 0;
    int32_t uploads = 0;
};

}  // namespace qel
