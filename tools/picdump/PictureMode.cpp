#include <cstdint>
#include <memory>

#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/KPTSame.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/ReadBack.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/platform/GLWindow.h"
#include "tools/picdump/Modes.h"
#include "tools/picdump/PictureSource.h"

namespace picdump {

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "picdump: %s\n", message.c_str());
    return 1;
}

// A hidden window of the picture's size with 8 alpha bits, its canvas cleared to transparent black.
bool OpenCanvas(qel::platform::GLWindow& window, int width, int height) {
    qel::platform::PixelFormatRequest request;
    request.alpha_bits = 8;
    if (!window.Open(u"picdump", width, height, qel::platform::WindowStyle{}, request)) return false;
    if (qel::InitGLLoader() != GLEW_OK) return false;
    qel::SetWindowSize(width, height);
    qel::SetCanvasSize(width, height);
    qel::CheckOpenGLCaps();
    qel::ResetRenderState();
    glViewport(0, 0, width, height);
    qel::SetOrtho2D(float(width), float(height));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

int Finish(const std::string& png_path, int width, int height) {
    std::unique_ptr<std::uint8_t[]> rgba = qel::ReadPixels(0, 0, width, height, qel::ColorTypeRGBA, true);
    if (!rgba) return Fail("the canvas cannot be read back");
    if (!WriteRGBAPNG(png_path, width, height, rgba.get())) return Fail("cannot write " + png_path);
    return 0;
}

}  // namespace

int RunPicture(const std::string& picture, const std::string& png_path, bool same) {
    PictureSource source;
    std::string error;
    if (!OpenPictureSource(picture, source, error)) return Fail(error);
    const std::string damaged = "damaged or unreadable picture: " + picture;
    // The size comes from the readers that need no context; then one window of that size.
    int width = 0, height = 0;
    const auto load = [&](qel::KPT& kpt) {
        return source.archive ? kpt.Load(source.archive.get(), source.entry.c_str(), 0, false)
                              : kpt.Load(source.engine_path.c_str(), 0, false);
    };
    qel::KPTSame variants;  // reads without textures; what --same draws
    if (source.kind == PictureKind::TEX) {
        std::uint32_t format = 0;
        qel::ColorType type = qel::ColorTypeNone;
        const bool read = source.archive
                              ? qel::ReadPicture(source.archive.get(), source.entry.c_str(), format, width, height, type) != nullptr
                              : qel::ReadPicture(source.engine_path.c_str(), format, width, height, type) != nullptr;
        if (!read) return Fail(damaged);
    } else {
        if (!load(variants)) return Fail(damaged);
        width = variants.GetWidth();
        height = variants.GetHeight();
    }
    if (width <= 0 || height <= 0) return Fail(damaged);
    qel::platform::GLWindow window;
    if (!OpenCanvas(window, width, height))
        return Fail("no OpenGL window of " + std::to_string(width) + " x " + std::to_string(height));
    if (source.kind == PictureKind::TEX) {
        qel::Texture2D texture;
        const bool loaded = source.archive ? texture.LoadFromKAR(source.archive.get(), source.entry.c_str(), 0, false)
                                           : texture.LoadFile(source.engine_path.c_str(), 0, false);
        if (!loaded) return Fail(damaged);
        texture.UseDraw(0, 0, 1, 1);
        return Finish(png_path, width, height);
    }
    if (same) {
        // Composed, a variant is a whole copy of the base: they are drawn one at a time, and each
        // is freed once its drawing is done (a driver keeps a texture that queued drawing still
        // reads), so that a figure of many variants fits in memory.
        for (std::int32_t i = 0; i < variants.GetLayerCount(); ++i) {
            auto* layer = static_cast<qel::KPTSameLayer*>(variants.GetLayer(i));
            if (!layer->visible) continue;
            layer->Draw(0, 0, 1, 1);
            glFinish();
            layer->FreeComposed();
        }
        return Finish(png_path, width, height);
    }
    variants.Clear();
    qel::KPT kpt;
    if (!load(kpt)) return Fail(damaged);
    kpt.Draw(0, 0, 1, 1);
    return Finish(png_path, width, height);
}

}  // namespace picdump
