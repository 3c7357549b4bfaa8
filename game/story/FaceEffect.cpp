/*
 * Draws a canvas quad that shows a texture or a solid colour, and animates its corners, texture
 * coordinates, alpha, angle and scale from current values to target values. The Set* calls without
 * To set both ends at once, while the SetTo* calls set only the target. Start arms the animation;
 * Update advances progress on story time and, when done, copies the targets into the current
 * values. GetDrawValues blends the two ends by progress, and Draw renders the result. Save and
 * Load keep one face under a numbered child node.
 */
#include "game/story/FaceEffect.h"

#include <GL/glew.h>

#include "engine/core/TDFNode.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SkipMode.h"
#include "game/story/StagePoint.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

// Corners in the order (x, y), (x+w, y), (x+w, y+h), (x, y+h). Indexes 0 and 2 are opposite, and
// the pivot in GetDrawValues relies on that.
void SetCorners(qel::Vertex2f out[4], float x, float y, float w, float h) {
    out[0] = qel::Vertex2f(x, y);
    out[1] = qel::Vertex2f(x + w, y);
    out[2] = qel::Vertex2f(x + w, y + h);
    out[3] = qel::Vertex2f(x, y + h);
}

void CopyCorners(qel::Vertex2f to[4], const qel::Vertex2f from[4]) {
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

// A linear blend computed in double: Mix(0, 400, 0.25) is 100.
float Mix(float from, float to, float f) { return float(from + (double(to) - from) * f); }

// Suffixes appended to a prefix; for example, "Coord" + "2X" names corner 2's x as "Coord2X".
const char16_t* const kCornerKeys[8] = {u"0X", u"0Y", u"1X", u"1Y", u"2X", u"2Y", u"3X", u"3Y"};

void SaveCorners(qel::TDFNode* node, const char16_t* prefix, const qel::Vertex2f corners[4]) {
    for (int i = 0; i < 4; ++i) {
        node->SetFloat((qel::String(prefix) + kCornerKeys[2 * i]).GetText(), corners[i].x);
        node->SetFloat((qel::String(prefix) + kCornerKeys[2 * i + 1]).GetText(), corners[i].y);
    }
}

void LoadCorners(const qel::TDFNode* node, const char16_t* prefix, qel::Vertex2f corners[4]) {
    for (int i = 0; i < 4; ++i) {
        node->GetFloat((qel::String(prefix) + kCornerKeys[2 * i]).GetText(), corners[i].x);
        node->GetFloat((qel::String(prefix) + kCornerKeys[2 * i + 1]).GetText(), corners[i].y);
    }
}

}  // namespace

// A fresh face shows the full texture over the whole canvas at both ends. The rotation centre uses
// integer halves of the canvas, so an 801-wide canvas gives x 400.
FaceEffect::FaceEffect() {
    const float w = float(qel::GetCanvasWidth());
    const float h = float(qel::GetCanvasHeight());
    SetCorners(uv, 0, 0, 1, 1);
    SetCorners(to_uv, 0, 0, 1, 1);
    SetCorners(coords, 0, 0, w, h);
    SetCorners(to_coords, 0, 0, w, h);
    center = qel::Vertex2f(float(qel::GetCanvasWidth() / 2), float(qel::GetCanvasHeight() / 2));
}

FaceEffect::~FaceEffect() = default;

void FaceEffect::SetUV(float u, float v, float w, float h) {
    SetCorners(uv, u, v, w, h);
    SetCorners(to_uv, u, v, w, h);
}

// x, y, w and h are fractions of the canvas. SetToCoord converts them once, and the result is
// copied to the start corners so both ends match.
void FaceEffect::SetCoord(float x, float y, float w, float h) {
    SetToCoord(x, y, w, h);
    CopyCorners(coords, to_coords);
}

void FaceEffect::SetAlpha(float a) { alpha = to_alpha = a; }

void FaceEffect::SetScale(float sx, float sy) {
    scale_x = to_scale_x = sx;
    scale_y = to_scale_y = sy;
}

void FaceEffect::SetRotate(float cx, float cy, float degrees) {
    // The centre is given as fractions of the canvas too: (0.5, 0.5) on an 800 by 600 canvas is
    // (400, 300).
    center = qel::Vertex2f(cx * float(qel::GetCanvasWidth()), cy * float(qel::GetCanvasHeight()));
    angle = to_angle = degrees;
}

void FaceEffect::SetToUV(float u, float v, float w, float h) { SetCorners(to_uv, u, v, w, h); }

// Example: x 0.5 and w 0.25 on an 800-wide canvas put the corners at 400 and 600.
void FaceEffect::SetToCoord(float x, float y, float w, float h) {
    const float cw = float(qel::GetCanvasWidth());
    const float ch = float(qel::GetCanvasHeight());
    SetCorners(to_coords, x * cw, y * ch, w * cw, h * ch);
}

void FaceEffect::SetToAlpha(float a) { to_alpha = a; }

void FaceEffect::SetToScale(float sx, float sy) {
    to_scale_x = sx;
    to_scale_y = sy;
}

void FaceEffect::SetToRotate(float degrees) { to_angle = degrees; }

// The two background names become solid black or white quads; no texture is loaded and
// picture_path keeps its previous value. Any other name is loaded as a texture, which IsShown then
// needs to have a GL name.
void FaceEffect::SetPicture(const char16_t* path) {
    picture.reset();
    const qel::String text(path != nullptr ? path : u"");
    if (text.Compare(u"BGI\\BG_BLACK.TEX") == 0) {
        color = qel::Color3f(0, 0, 0);
        solid = true;
        return;
    }
    if (text.Compare(u"BGI\\BG_WHITE.TEX") == 0) {
        color = qel::Color3f(1, 1, 1);
        solid = true;
        return;
    }
    solid = false;
    picture_path = text;
    picture = LoadTexture2D(text.GetText(), 0);
}

void FaceEffect::SetColor(int32_t r, int32_t g, int32_t b) {
    picture.reset();
    solid = true;
    // Channels are scaled by 1/128, so 128 gives 1.0 and 64 gives 0.5. Clamp then runs on the
    // result.
    color = qel::Color3f(float(r) / 128.0f, float(g) / 128.0f, float(b) / 128.0f);
    color.Clamp();
}

void FaceEffect::Start(float seconds) {
    // In skip mode the duration is 0, so the Update after the one that takes the start time
    // finishes at once. start_time 0 tells Update to read the clock on its next call.
    duration = SkipMode ? 0.0 : double(seconds);
    start_time = 0;
    running = true;
}

// Drops the picture or colour and any running animation. Corners, alpha, angle and scale keep
// their values.
void FaceEffect::Clear() {
    picture.reset();
    picture_path.Clear();
    color = qel::Color3f(1, 1, 1);
    solid = false;
    running = false;
    start_time = 0;
    duration = 0;
    progress = 0;
}

void FaceEffect::Update() {
    if (!running) return;
    const double t = GetStoryTime();
    // The first Update after Start only fixes the start time, so progress stays 0 for that frame
    // even when the duration is 0.
    if (start_time <= 0) {
        start_time = t;
        progress = 0;
        return;
    }
    const double elapsed = t - start_time;
    // Example: a duration of 2 s with 0.5 s elapsed gives progress 0.25. Reaching the duration, a
    // zero duration or skip mode all end the animation below.
    if (elapsed < duration && duration > 0 && !SkipMode) {
        progress = float(elapsed / duration);
        return;
    }
    // At the end the targets become the current values, so GetDrawValues at progress 1 reads them
    // without blending.
    running = false;
    progress = 1;
    CopyCorners(uv, to_uv);
    CopyCorners(coords, to_coords);
    alpha = to_alpha;
    angle = to_angle;
    scale_x = to_scale_x;
    scale_y = to_scale_y;
}

void FaceEffect::GetDrawValues(qel::Vertex2f screen[4], qel::Vertex2f texture[4], float& alpha_out) const {
    // At progress 0 or 1 the current values are drawn unchanged; both ends are blended only
    // strictly between them.
    const bool between = progress > 0 && progress < 1;
    const float f = progress;
    for (int i = 0; i < 4; ++i) {
        screen[i] = between ? qel::Vertex2f(Mix(coords[i].x, to_coords[i].x, f), Mix(coords[i].y, to_coords[i].y, f))
                            : coords[i];
        texture[i] = between ? qel::Vertex2f(Mix(uv[i].x, to_uv[i].x, f), Mix(uv[i].y, to_uv[i].y, f)) : uv[i];
    }
    alpha_out = between ? Mix(alpha, to_alpha, f) : alpha;
    const float turn = between ? Mix(angle, to_angle, f) : angle;
    const float sx = between ? Mix(scale_x, to_scale_x, f) : scale_x;
    const float sy = between ? Mix(scale_y, to_scale_y, f) : scale_y;
    // The pivot is half the quad's extent measured from the canvas origin, not the quad's centre:
    // the two agree only for a quad that starts at (0, 0), and the stories' faces rely on it.
    const float px = (screen[2].x - screen[0].x) / 2;
    const float py = (screen[2].y - screen[0].y) / 2;
    // Scales about the pivot, then rotates about center. Example: a quad from x 0 to 800 has px
    // 400; with sx 0.5, x 0 becomes 200 and x 800 becomes 600.
    for (int i = 0; i < 4; ++i) {
        screen[i].x = float(px + (double(screen[i].x) - px) * sx);
        screen[i].y = float(py + (double(screen[i].y) - py) * sy);
        RotatePoint(screen[i], center.x, center.y, turn);
    }
}

// A solid face is always drawable; a texture face only once its texture has a GL name.
bool FaceEffect::IsShown() const {
    if (solid) return true;
    return picture != nullptr && picture->GetGLName() != 0;
}

void FaceEffect::Draw(float opacity) {
    if (!IsShown()) return;
    qel::Vertex2f screen[4];
    qel::Vertex2f texture[4];
    float a = 0;
    GetDrawValues(screen, texture, a);
    a *= opacity;
    if (!solid) {
        // The texture's own colour carries the alpha, opacity included, and is set before Use
        // binds it. The solid branch instead unbinds textures and sends the colour with each
        // vertex.
        picture->color.a = a;
        picture->Use();
        qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(texture[i].x, texture[i].y);
            glVertex2f(screen[i].x, screen[i].y);
        }
        glEnd();
        return;
    }
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glColor4f(color.r, color.g, color.b, a);
        glVertex2f(screen[i].x, screen[i].y);
    }
    glEnd();
}

void FaceEffect::Save(qel::TDFNode* node, int n) const {
    // Nothing is written for a face without content, so a later Load finds no child and leaves the
    // face as it is.
    if (node == nullptr || !HasContent()) return;
    // n picks the child name, so face 2 is stored as "Face2" and Load must be given the same n.
    qel::TDFNode* face = node->AddChild(qel::String(u"Face") + qel::String(n));
    // A load brings back no animation: a face still animating is saved as its end leaves it,
    // with the end values as its start values.
    SaveCorners(face, u"UV", running ? to_uv : uv);
    SaveCorners(face, u"Coord", running ? to_coords : coords);
    face->SetFloat(u"Alpha", running ? to_alpha : alpha);
    face->SetFloat(u"CenterX", center.x);
    face->SetFloat(u"CenterY", center.y);
    face->SetFloat(u"Angle", running ? to_angle : angle);
    face->SetFloat(u"ScaleX", running ? to_scale_x : scale_x);
    face->SetFloat(u"ScaleY", running ? to_scale_y : scale_y);
    SaveCorners(face, u"ToUV", to_uv);
    SaveCorners(face, u"ToCoord", to_coords);
    face->SetFloat(u"ToAlpha", to_alpha);
    face->SetFloat(u"ToAngle", to_angle);
    face->SetFloat(u"ToScaleX", to_scale_x);
    face->SetFloat(u"ToScaleY", to_scale_y);
    // A texture face is stored by path and a solid face by colour. Load tells them apart by
    // whether "Picture" is present.
    if (!solid) {
        face->SetString(u"Picture", picture_path);
    } else {
        face->SetFloat(u"ColorR", color.r);
        face->SetFloat(u"ColorG", color.g);
        face->SetFloat(u"ColorB", color.b);
    }
}

// Sets the stored values but leaves running and progress untouched. The texture comes through
// SetPicture, so the two background names would again become solid colours.
void FaceEffect::Load(const qel::TDFNode* node, int n) {
    if (node == nullptr) return;
    const qel::TDFNode* face = node->FindChild(qel::String(u"Face") + qel::String(n));
    if (face == nullptr) return;
    LoadCorners(face, u"UV", uv);
    LoadCorners(face, u"Coord", coords);
    face->GetFloat(u"Alpha", alpha);
    face->GetFloat(u"CenterX", center.x);
    face->GetFloat(u"CenterY", center.y);
    face->GetFloat(u"Angle", angle);
    face->GetFloat(u"ScaleX", scale_x);
    face->GetFloat(u"ScaleY", scale_y);
    LoadCorners(face, u"ToUV", to_uv);
    LoadCorners(face, u"ToCoord", to_coords);
    face->GetFloat(u"ToAlpha", to_alpha);
    face->GetFloat(u"ToAngle", to_angle);
    face->GetFloat(u"ToScaleX", to_scale_x);
    face->GetFloat(u"ToScaleY", to_scale_y);
    qel::String path;
    if (face->GetString(u"Picture", path)) {
        // Only a lookup in the data archive, which keeps the name inside.
        SetPicture(path.GetText());
        return;
    }
    // No "Picture" means a solid face: the texture is dropped and the colour is read back.
    picture.reset();
    solid = true;
    face->GetFloat(u"ColorR", color.r);
    face->GetFloat(u"ColorG", color.g);
    face->GetFloat(u"ColorB", color.b);
}

}  // namespace avg
