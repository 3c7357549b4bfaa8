// The reference for the main-loop benchmark: a bare SDL2 program with a 640 x 480 OpenGL window
// that handles its events, clears, swaps and sleeps the rest of each 1/60 s frame, as the engine's
// sleeping loop does. KESTRIN_QUIT_AFTER_FRAMES=N ends it after N swapped frames;
// KESTRIN_BARE_SIZE=WxH opens a window of that size instead (the sample game's is 800x600).
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int, char**) {
    const char* text = std::getenv("KESTRIN_QUIT_AFTER_FRAMES");
    const long quit_after = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    int width = 640, height = 480;
    if (const char* size = std::getenv("KESTRIN_BARE_SIZE"); size != nullptr) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192) {
            width = w;
            height = h;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare_loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    const double interval = 1.0 / 60.0;
    const double ticks = double(SDL_GetPerformanceFrequency());
    long frames = 0;
    bool running = true;
    while (running) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            continue;
        }
        const double start = double(SDL_GetPerformanceCounter()) / ticks;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (quit_after > 0 && ++frames >= quit_after) break;
        const double elapsed = double(SDL_GetPerformanceCounter()) / ticks - start;
        if (elapsed < interval) SDL_Delay(Uint32((interval - elapsed) * 1000));
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
