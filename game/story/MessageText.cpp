/*
 * Splits a story message into speaker, body and end-code flags, strips the page markers, sorts
 * units into their vertical forms, and lays vertical text out as one square per text unit in a
 * Makeup. SplitMessage tries kEndCodes in table order. LayoutVerticalText walks the text once,
 * collects runs of units, and places each run through PlaceColumnRun when a column fills or a
 * break comes. It rewrites the caller's buffer in place with GetVerticalUnit.
 */
#include "game/story/MessageText.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"

namespace avg {

namespace {

// code is removed from the body and appended is added to its end; the two flags go straight into
// MessageParts.
struct EndCode {
    std::u16string_view code;
    bool ends_page;
    bool vertical;
    std::u16string_view appended;
};

// Tried in this order; the first found decides and only its own occurrences are removed.
constexpr EndCode kEndCodes[] = {
    {u"%K%P", true, false, u""},       {u"%K%p", true, false, u""},
    {u"%K%N%N%N", false, true, u"\n\n\n"}, {u"%K%N%N", false, true, u"\n\n"},
    {u"%K%N", false, true, u"\n"},     {u"%K%O030", true, true, u""},
    {u"%K%O060", true, true, u""},
};

constexpr std::u16string_view kMarkers[] = {u"%B1S", u"%B1E", u"%B2S", u"%B2E"};

// The search resumes at the same index after an erase, since the text that followed now starts
// there.
void RemoveAll(std::u16string& text, std::u16string_view what) {
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// The name must be terminated: a name shorter than the prefix stops at its 0, which matches no
// prefix unit.
bool StartsWith(const char16_t* name, std::u16string_view prefix) {
    for (size_t i = 0; i < prefix.size(); ++i)
        if (name[i] != prefix[i]) return false;  // also stops at the terminator
    return true;
}

}  // namespace

MessageParts SplitMessage(std::u16string_view message) {
    MessageParts parts;
    std::u16string_view body = message;
    if (!message.empty() && message[0] == u'【') {
        parts.has_speaker = true;
        // Searching from index 1 skips the opening bracket.
        size_t close = message.find(u'】', 1);
        if (close == std::u16string_view::npos) {
            qel::String whole(message.data(), static_cast<int>(message.size()));
            qel::LogError(u"没有找到】符号,对话内容为\"%s\"", whole);
            // With no closing bracket the body is empty, so no end code is found and ends_page
            // keeps its default true.
            parts.speaker_key.assign(message.substr(1));
            body = {};
        } else {
            parts.speaker_key.assign(message.substr(1, close - 1));
            body = message.substr(close + 1);
        }
    }
    parts.body.assign(body);
    // When no code is found, the defaults stand: the page ends and the text is horizontal.
    for (const EndCode& end : kEndCodes) {
        if (parts.body.find(end.code) == std::u16string::npos) continue;
        RemoveAll(parts.body, end.code);
        parts.body.append(end.appended);
        parts.ends_page = end.ends_page;
        parts.vertical = end.vertical;
        break;
    }
    return parts;
}

void RemoveMessageMarkers(std::u16string& text) {
    for (std::u16string_view marker : kMarkers) RemoveAll(text, marker);
}

bool IsMessageCommand(const char16_t* name) {
    return name != nullptr && (StartsWith(name, u"MES") || StartsWith(name, u"ShowMessage"));
}

void PlaceColumnRun(qel::Makeup& layout, int32_t count, int32_t x, int32_t y, int32_t h) {
    // The early return also keeps the last-rectangle lookup below off an empty run.
    if (count <= 0) return;
    for (int32_t i = 0; i < count; ++i, y += h)
        layout.rects.Append(qel::RectScope(float(x), float(y), float(h), float(h)));
    const qel::RectScope& last = *layout.rects.GetItem(layout.rects.GetCount() - 1);
    // With x 0, y 0, h 24 and count 3, the squares sit at y 0, 24 and 48, and the end goes to y
    // 72.
    layout.end = qel::RectScope(last.Left, last.Top + last.Height, last.Width, last.Height);
}

bool IsSymbolCell(char16_t unit) {
    return unit == kVerticalEllipsis || unit == kVerticalOpenBracket || unit == kVerticalCloseBracket;
}

char16_t GetVerticalUnit(char16_t unit) {
    switch (unit) {
        case 0x2026: return kVerticalEllipsis;      // …
        case 0x300C: return kVerticalOpenBracket;   // 「
        case 0x300D: return kVerticalCloseBracket;  // 」
        // Columns quote as the corner brackets do: single quotes take the brackets' own
        // vertical forms, double quotes the white brackets' (the font's glyphs).
        case 0x2018: return kVerticalOpenBracket;   // ‘
        case 0x2019: return kVerticalCloseBracket;  // ’
        case 0x201C: return 0xFE43;                 // “ as ﹃
        case 0x201D: return 0xFE44;                 // ” as ﹄
        default: return unit;
    }
}

VerticalForm GetVerticalForm(char16_t unit) {
    switch (unit) {
        case 0x3001:  // 、
        case 0x3002:  // 。
        case 0xFF0C:  // ，
        case 0xFF0E:  // ．
            return VerticalForm::UpperRight;
        case 0x2014:  // —
        case 0x2015:  // ―
        case 0x3008:  // 〈
        case 0x3009:  // 〉
        case 0x300A:  // 《
        case 0x300B:  // 》
        case 0x300E:  // 『
        case 0x300F:  // 』
        case 0x3010:  // 【
        case 0x3011:  // 】
        case 0xFF08:  // （
        case 0xFF09:  // ）
        case 0xFF5E:  // ～
            return VerticalForm::Turned;
        default:
            return VerticalForm::Upright;
    }
}

void LayoutVerticalText(qel::Makeup& layout, char16_t* text, int32_t length, int32_t column_height, int32_t h) {
    if (text == nullptr || length <= 0 || column_height <= 0 || h <= 0) return;
    layout.rects.Clear();
    layout.end = qel::RectScope();
    // Truncated: h 23 gives a step of 34 pixels.
    const int32_t column_step = static_cast<int32_t>(1.5 * h);
    const qel::RectScope empty;
    // The first column sits at x 0 and later ones at negative x, to its left.
    int32_t x = 0;
    int32_t used = 0;
    int32_t run_start = 0;
    for (int32_t i = 0; i < length; ++i) {
        char16_t& c = text[i];
        // The pending run is placed from the top, and the break itself gets an empty rectangle, so
        // the layout keeps one rectangle per text unit.
        if (c == u'\n') {
            PlaceColumnRun(layout, i - run_start, x, 0, h);
            layout.rects.Append(empty);
            used = 0;
            x -= column_step;
            run_start = i + 1;
            continue;
        }
        if (c == u'\r') {
            int32_t run = i - run_start;
            // The run is bottom-aligned: column_height 100, h 20 and run 3 give y 40, with squares
            // ending at 100. x and used stay as they were.
            PlaceColumnRun(layout, run, x, column_height - h * run, h);
            layout.rects.Append(empty);
            run_start = i + 1;
            continue;
        }
        // Converted before placement, in the caller's buffer, so the drawn text and its rectangles
        // agree.
        c = GetVerticalUnit(c);
        // A full column moves on; an empty one takes the unit even when it is shorter than h.
        if (used > 0 && used + h > column_height) {
            // With column_height 100 and h 24, four units use 96; the fifth would need 120, so the
            // run of four is placed and the fifth opens the next column.
            PlaceColumnRun(layout, i - run_start, x, 0, h);
            x -= column_step;
            run_start = i;
            used = 0;
        }
        used += h;
    }
    // A text ending in "\n" leaves a run of 0 here, which places nothing.
    PlaceColumnRun(layout, length - run_start, x, 0, h);
}

}  // namespace avg
