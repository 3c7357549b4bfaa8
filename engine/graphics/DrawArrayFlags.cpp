/*
 * Turns a flag word into the component count and GL type of one attribute. Each attribute has its
 * own ordered table of flag bits. `FindDrawArrayFormat` picks the table by attribute, and `FindIn`
 * takes the first entry whose bit is set.
 */
#include "engine/graphics/DrawArrayFlags.h"

namespace qel {

namespace {

// One flag bit and the format it stands for.
struct FlagFormat {
    uint32_t bit;
    int32_t components;
    GLenum gl_type;
};

// Each group in the order its bits are tested.
constexpr FlagFormat kVertexBits[] = {
    {DrawArrayVertex2f, 2, GL_FLOAT}, {DrawArrayVertex3f, 3, GL_FLOAT}, {DrawArrayVertex2d, 2, GL_DOUBLE},
    {DrawArrayVertex3d, 3, GL_DOUBLE}, {DrawArrayVertex2i, 2, GL_INT},  {DrawArrayVertex3i, 3, GL_INT},
};
constexpr FlagFormat kTexCoordBits[] = {
    {DrawArrayTexCoord1f, 1, GL_FLOAT},  {DrawArrayTexCoord2f, 2, GL_FLOAT},  {DrawArrayTexCoord3f, 3, GL_FLOAT},
    {DrawArrayTexCoord4f, 4, GL_FLOAT},  {DrawArrayTexCoord1d, 1, GL_DOUBLE}, {DrawArrayTexCoord2d, 2, GL_DOUBLE},
    {DrawArrayTexCoord3d, 3, GL_DOUBLE}, {DrawArrayTexCoord4d, 4, GL_DOUBLE}, {DrawArrayTexCoord1i, 1, GL_INT},
    {DrawArrayTexCoord2i, 2, GL_INT},    {DrawArrayTexCoord3i, 3, GL_INT},    {DrawArrayTexCoord4i, 4, GL_INT},
};
// Each table's order decides which bit wins when several of its group are set.
constexpr FlagFormat kColorBits[] = {{DrawArrayColor3f, 3, GL_FLOAT}, {DrawArrayColor4f, 4, GL_FLOAT}};
constexpr FlagFormat kNormalBits[] = {{DrawArrayNormal3f, 3, GL_FLOAT}, {DrawArrayNormal3d, 3, GL_DOUBLE}};
constexpr FlagFormat kSecondColorBits[] = {{DrawArraySecondColor3f, 3, GL_FLOAT}};
constexpr FlagFormat kFogCoordBits[] = {{DrawArrayFogCoord1f, 1, GL_FLOAT}, {DrawArrayFogCoord1d, 1, GL_DOUBLE}};
constexpr FlagFormat kIndexBits[] = {{DrawArrayIndex1ui, 1, GL_UNSIGNED_INT}};

// Flags DrawArrayVertex3f | DrawArrayVertex2d give 3 and `GL_FLOAT`, because Vertex3f comes first
// in its table. On false, format is left as it was.
template <size_t N>
bool FindIn(const FlagFormat (&group)[N], DrawArrayFlags flags, DrawArrayFormat& format) {
    for (const FlagFormat& entry : group) {
        if (flags & entry.bit) {
            format.components = entry.components;
            format.gl_type = entry.gl_type;
            return true;
        }
    }
    return false;
}

}  // namespace

// Every enumerator has a case, so the final false is reached only for a value outside the enum.
bool FindDrawArrayFormat(DrawArrayFlags flags, DrawArrayAttribute attribute, DrawArrayFormat& format) {
    switch (attribute) {
    case DrawArrayAttribute::Vertex: return FindIn(kVertexBits, flags, format);
    case DrawArrayAttribute::TexCoord: return FindIn(kTexCoordBits, flags, format);
    case DrawArrayAttribute::Color: return FindIn(kColorBits, flags, format);
    case DrawArrayAttribute::Normal: return FindIn(kNormalBits, flags, format);
    case DrawArrayAttribute::SecondColor: return FindIn(kSecondColorBits, flags, format);
    case DrawArrayAttribute::FogCoord: return FindIn(kFogCoordBits, flags, format);
    // Index is looked up like the others, giving 1 `GL_UNSIGNED_INT` component when its bit is
    // set.
    case DrawArrayAttribute::Index: return FindIn(kIndexBits, flags, format);
    }
    return false;
}

}  // namespace qel
