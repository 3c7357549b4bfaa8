#pragma once
// DrawArrayFlags: one word that says which vertex attributes a draw array (or a client draw) has,
// with their component count and type. Within each attribute's group the first bit set, in the
// order of the group below, decides; the other bits of the group are ignored.
#include <GL/glew.h>

#include <cstdint>

namespace qel {

using DrawArrayFlags = uint32_t;

enum DrawArrayFlag : uint32_t {
    DrawArrayColor3f = 0x1,
    DrawArrayColor4f = 0x2,
    DrawArrayVertex2f = 0x4,
    DrawArrayVertex3f = 0x8,
    DrawArrayVertex2d = 0x10,
    DrawArrayVertex3d = 0x20,
    DrawArrayVertex2i = 0x40,
    DrawArrayVertex3i = 0x80,
    DrawArrayTexCoord1f = 0x100,
    DrawArrayTexCoord2f = 0x200,
    DrawArrayTexCoord3f = 0x400,
    DrawArrayTexCoord4f = 0x800,
    DrawArrayTexCoord1d = 0x1000,
    DrawArrayTexCoord2d = 0x2000,
    DrawArrayTexCoord3d = 0x4000,
    DrawArrayTexCoord4d = 0x8000,
    DrawArrayTexCoord1i = 0x10000,
    DrawArrayTexCoord2i = 0x20000,
    DrawArrayTexCoord3i = 0x40000,
    DrawArrayTexCoord4i = 0x80000,
    DrawArrayNormal3f = 0x100000,
    DrawArrayNormal3d = 0x200000,
    DrawArraySecondColor3f = 0x400000,
    DrawArrayFogCoord1f = 0x800000,
    DrawArrayFogCoord1d = 0x1000000,
    DrawArrayIndex1ui = 0x2000000,
};

// The attributes in their layout order; the value is also the attribute's client-array index of
// the render-state cache.
enum class DrawArrayAttribute : int32_t {
    Vertex = 1,
    TexCoord = 2,
    Color = 3,
    Normal = 4,
    SecondColor = 5,
    FogCoord = 6,
    Index = 7,
};

struct DrawArrayFormat {
    int32_t components = 0;
    GLenum gl_type = 0;  // GL_FLOAT, GL_DOUBLE, GL_INT or GL_UNSIGNED_INT
};

// The format of the attribute's first bit set in flags; false when none of its bits is set.
bool FindDrawArrayFormat(DrawArrayFlags flags, DrawArrayAttribute attribute, DrawArrayFormat& format);

}  // namespace qel
