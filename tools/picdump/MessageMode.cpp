// picdump --message: a story message parsed and laid out by the message box over the message
// font of the default settings, on an 800 x 600 canvas. Each laid-out character is drawn once in
// white at its place (no shadow, box, name or cursor) and written as white with the coverage as
// alpha; the layout is listed on the output.
#include <GL/glew.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/ReadBack.h"
#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"
#include "game/story/Config.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameStateControl.h"
#include "game/story/MessageSkin.h"
#include "game/story/MessageText.h"
#include "tools/picdump/Canvas.h"
#include "tools/picdump/Modes.h"

namespace picdump {

namespace {

// The canvas size is fixed, whatever the message; only this area is read back into the PNG.
constexpr int kCanvasWidth = 800;
constexpr int kCanvasHeight = 600;

// Filled by ParseMessage. code is handed to SetMessageColor and stays two spaces unless --code
// replaces it; out is the single PNG path.
struct MessageRequest {
    std::u16string text;
    bool vertical = false;
    std::u16string code = u"  ";
    std::string out;
};

// A state control that only takes the states.
class QuietControl : public avg::GameStateControl {
public:
    // The overrides do nothing, so any state changes, saves and waits the box asks for have no
    // effect during the dump.
    void OnStateChange(avg::GameState) override {}
    void QuickSave() override {}
    void Wait(float) override {}
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "picdump: %s\n", message.c_str());
    return 1;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsValidUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the count of continuation bytes: 110xxxxx gives one, 1110xxxx two
        // and 11110xxx three. A stray continuation byte, or a lead of 0xF8 and above, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // The whole sequence must fit: starting at i with extra continuation bytes, the last one
        // is at i + extra, and that must be below the size.
        if (extra < 0 || i + size_t(extra) >= bytes.size()) return false;
        uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // kLeast holds the smallest code point each length may carry, which refuses overlong
        // forms; C0 80 decodes to 0, below 0x80, and fails.
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

std::string Number(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Rect(const qel::RectScope& r) {
    return Number(r.Left) + " " + Number(r.Top) + " " + Number(r.Width) + " " + Number(r.Height);
}

// Any of these codes anywhere in the text counts, whatever surrounds it.
bool HasEndCode(const std::u16string& text) {
    for (std::u16string_view code : {u"%K%P", u"%K%p", u"%K%N", u"%K%O030", u"%K%O060"})
        if (text.find(code) != std::u16string::npos) return true;
    return false;
}

// args[0] is "--message"; false for a wrong command line, error set for a refused text.
bool ParseMessage(const std::vector<std::string>& args, MessageRequest& request, std::string& error) {
    // Returning false with error left empty makes RunMessage exit with 2 and no message.
    if (args.size() < 2) return false;
    // The comma expression sets the error and then yields false; RunMessage turns this into a
    // message and exit status 1.
    if (!IsValidUtf8(args[1])) return error = "the text is not valid UTF-8", false;
    request.text = qel::platform::DecodeUtf8(args[1]);
    int outputs = 0;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--vertical") {
            request.vertical = true;
        } else if (arg == "--code") {
            // A missing or invalid colour code counts as a wrong command line, not a refused text,
            // so it exits with 2 and no message.
            if (i + 1 >= args.size() || !IsValidUtf8(args[i + 1])) return false;
            request.code = qel::platform::DecodeUtf8(args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            request.out = arg;
            ++outputs;
        }
    }
    // Exactly one output path is needed; none or two is a wrong command line.
    if (outputs != 1) return false;
    if (request.vertical) {
        if (HasEndCode(request.text)) return error = "--vertical takes a text without an end code", false;
        // A vertical message always gets this code appended, which is why a text that already
        // carries an end code is refused above instead of ending up with two.
        request.text += u"%K%O030";
    }
    return true;
}

void List(const avg::GameDialogBox& box) {
    const qel::Makeup& layout = box.GetLayout();
    const qel::String& page = box.GetPageText();
    const char16_t* code = box.GetColourCode();
    std::printf("%s %d %d %s\n", box.IsVertical() ? "vertical" : "horizontal", layout.rects.GetCount(),
                box.IsNewPage() ? 1 : 0, avg::GetMessageSkinName(avg::GetMessageSkinKind(code[0], code[1])));
    // Without a message font the height and gap print as 0 instead of failing.
    int32_t h = avg::MessageFont != nullptr ? avg::MessageFont->GetCharHeight() : 0;
    int32_t g = avg::MessageFont != nullptr ? avg::MessageFont->GetLineGap() : 0;
    std::printf("area %s origin %d %d font %d %d\n", Rect(box.GetTextArea()).c_str(), box.GetOriginX(),
                box.GetOriginY(), h, g);
    const qel::String& speaker = box.GetSpeakerName();
    // The length is passed explicitly, so the name is taken as GetLength units, not up to a
    // terminator.
    std::u16string name = speaker.IsEmpty() ? u"" : std::u16string(speaker.GetText(), size_t(speaker.GetLength()));
    std::printf(name.empty() ? "speaker\n" : "speaker %s\n", qel::platform::EncodeUtf8(name).c_str());
    for (int32_t i = 0; i < layout.rects.GetCount(); ++i) {
        // Layout rectangles beyond the end of the page text are listed with unit U+0000.
        char16_t unit = i < page.GetLength() ? page.GetChar(i) : 0;
        std::printf("%d U+%04X %s\n", i, unsigned(unit), Rect(*layout.rects.GetItem(i)).c_str());
    }
    std::printf("end %s\n", Rect(layout.end).c_str());
}

// The hidden context must exist before the canvas, the skin and the box. The nested blocks destroy
// the box before FreeMessageSkin and the canvas before ClearFontUnits. ClearFontUnits runs even
// when the canvas cannot be made.
bool DrawMessage(const MessageRequest& request, std::vector<uint8_t>& rgba, std::string& error) {
    qel::platform::GLWindow window;
    if (!OpenHiddenContext(window, error)) return false;
    bool ok = false;
    {
        Canvas canvas;
        if (canvas.Make(kCanvasWidth, kCanvasHeight, error)) {
            // The globals are replaced by default settings before InitMessageSkin runs, in this
            // order.
            avg::ConfigGlobals = avg::config::Settings();
            avg::InitMessageSkin();
            QuietControl control;
            control.vm = qel::CreateVexaEngine();
            {
                // The box lives in its own block so that it is destroyed before FreeMessageSkin
                // runs.
                avg::GameDialogBox box(&control, control.vm, nullptr);
                box.SetMessageColor(request.code.c_str());
                qel::String text(request.text.c_str(), int(request.text.size()));
                box.ParseMessageText(text);
                // Typing is finished before List and the drawing loop read the layout and the page
                // text.
                box.FinishTyping(true);
                List(box);

                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                const qel::Makeup& layout = box.GetLayout();
                const qel::String& page = box.GetPageText();
                if (avg::MessageFont != nullptr) {
                    avg::MessageFont->color = qel::Color4f(1, 1, 1, 1);
                    // Both bounds are checked, because the layout may hold more rectangles than
                    // the page has units.
                    for (int32_t i = 0; i < layout.rects.GetCount() && i < page.GetLength(); ++i) {
                        const qel::RectScope& r = *layout.rects.GetItem(i);
                        char16_t unit = page.GetChar(i);
                        // Rectangles with no area and units for which IsSymbolCell is true are
                        // skipped; nothing is drawn for them.
                        if (r.Width <= 0 || r.Height <= 0 || avg::IsSymbolCell(unit)) continue;
                        // Rectangles are relative to the box origin, so the origin is added to
                        // place each character on the canvas.
                        avg::MessageFont->DrawChar(float(box.GetOriginX()) + r.Left, float(box.GetOriginY()) + r.Top,
                                                   unit);
                    }
                }
                // glFinish lets all the drawing complete before the pixels are read.
                glFinish();
                std::unique_ptr<uint8_t[]> pixels =
                    qel::ReadPixels(0, 0, kCanvasWidth, kCanvasHeight, qel::ColorTypeRGBA, true);
                if (pixels) {
                    // Over black, white text's colour is its coverage.
                    rgba.assign(size_t(kCanvasWidth) * kCanvasHeight * 4, 255);
                    // Only the red channel is kept, as alpha, and the colour stays 255; a
                    // read-back red of 128 becomes 255,255,255,128.
                    for (size_t i = 0; i < size_t(kCanvasWidth) * kCanvasHeight; ++i) rgba[i * 4 + 3] = pixels[i * 4];
                    ok = true;
                } else {
                    error = "the canvas cannot be read back";
                }
            }
            avg::FreeMessageSkin();
        }
    }
    qel::ClearFontUnits();
    return ok;
}

}  // namespace

int RunMessage(const std::vector<std::string>& args) {
    MessageRequest request;
    std::string error;
    // A false parse with an empty error is a wrong command line (exit 2); with an error set it is
    // a refused text (message, exit 1).
    if (!ParseMessage(args, request, error)) return error.empty() ? 2 : Fail(error);
    std::vector<uint8_t> rgba;
    if (!DrawMessage(request, rgba, error)) return Fail(error);
    if (!WriteRGBAPNG(request.out, kCanvasWidth, kCanvasHeight, rgba.data()))
        return Fail("cannot write " + request.out);
    return 0;
}

}  // namespace picdump
