/*
 * Turns short picture names into archive paths by their first units and fetches the pictures
 * through the single PictureCache over the data archive. Both lookups resolve the path and, when
 * asked, record an event picture as seen before consulting the cache, so the record happens even
 * while the cache is absent. One lookup returns a bare pointer, the other a hold.
 */
#include "game/story/PictureBuffer.h"

#include "game/story/GameData.h"
#include "game/story/SystemFlag.h"

namespace avg {

std::unique_ptr<PictureCache> PictureBuffer;

namespace {

// Matches an ASCII upper-case letter or its lower-case form. For 'G' the second unit is 'G' - 'A'
// + 'a', which is 'g'.
bool IsUnit(char16_t unit, char16_t upper) { return unit == upper || unit == char16_t(upper - u'A' + u'a'); }

bool HasExtension(const qel::String& name) {
    // The extension may stand anywhere in the name, not only at its end.
    return name.FindString(u".KPT") >= 0 || name.FindString(u".kpt") >= 0;
}

// The folder of an event picture: units 3 and 4 when they are one of the categories, exactly.
const char16_t* EventCategory(const qel::String& name) {
    static const char16_t* const kCategories[] = {u"AI", u"AM", u"MI", u"SE", u"TO"};
    char16_t first = name.GetChar(3);
    char16_t second = name.GetChar(4);
    // Only upper case matches, counted from unit 0. "EV_AI01" has 'A','I' at units 3 and 4 and
    // gives "AI", while "EV_ai01" gives "ET".
    for (const char16_t* category : kCategories)
        if (first == category[0] && second == category[1]) return category;
    return u"ET";
}

}  // namespace

void CreatePictureBuffer() {
    // Assigning deletes any earlier cache together with its pictures.
    PictureBuffer = std::make_unique<PictureCache>(DataArchive.get(), kPictureCacheSize);
}

void FreePictureBuffer() { PictureBuffer.reset(); }

bool IsEventPictureName(const qel::String& name) {
    return IsUnit(name.GetChar(0), u'E') && IsUnit(name.GetChar(1), u'V');
}

qel::String ResolvePictureName(const qel::String& name) {
    qel::String path;
    if (IsUnit(name.GetChar(0), u'B') && IsUnit(name.GetChar(1), u'G')) {
        if (IsUnit(name.GetChar(2), u'I')) {
            path = u"BGI\\" + name;
        } else if (name.GetLength() > 0 && name.GetChar(name.GetLength() - 1) == u'X') {
            // A trailing upper-case X is dropped and the extension always added.
            path = u"BG\\" + qel::String(name.GetText(), name.GetLength() - 1);
            path += u".KPT";
            return path;
        } else {
            path = u"BG\\" + name;
        }
    } else if (IsEventPictureName(name)) {
        path = u"Event\\";
        path += EventCategory(name);
        path += u"\\";
        path += name;
    } else {
        path = u"BG\\" + name;
    }
    // This tests the name, not the path. The trailing-X case returned earlier without this test,
    // so "bg05X" gives "BG\bg05.KPT".
    if (!HasExtension(name)) path += u".KPT";
    return path;
}

namespace {

// The resolved path, after recording a shown event picture as seen.
qel::String PreparePicture(const char16_t* name, bool mark_as_seen) {
    qel::String text(name);
    // An empty name may give a null text, so the seen record gets an empty string instead.
    if (mark_as_seen && IsEventPictureName(text)) SetReadyCG(text.GetText() != nullptr ? text.GetText() : u"");
    return ResolvePictureName(text);
}

}  // namespace

qel::KPT* GetPictureByName(const char16_t* name, bool mark_as_seen) {
    qel::String path = PreparePicture(name, mark_as_seen);
    if (PictureBuffer == nullptr) return nullptr;
    qel::KPT* picture = nullptr;
    return PictureBuffer->Get(path, picture, true) ? picture : nullptr;
}

PictureHold GetPictureByNameHeld(const char16_t* name, bool mark_as_seen) {
    qel::String path = PreparePicture(name, mark_as_seen);
    if (PictureBuffer == nullptr) return PictureHold();
    return PictureBuffer->GetHeld(path, true);
}

}  // namespace avg
