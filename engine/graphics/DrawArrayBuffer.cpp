/*
 * Implements the typed sub-buffers of a draw array and the pointer set-up that lets GL read them.
 * Each sub-buffer owns one attribute's slice of a shared block, starting at its byte offset, and
 * keeps a cursor `cur` that the typed writers fill and advance. A write happens only between
 * `BeginUpdate` (or `SetBase`) and `EndUpdate`. In buffer-object mode, `BeginUpdate` stages the
 * rewritten range in a private array that `EndUpdate` uploads with `glBufferSubData`. In memory
 * mode, the cursor points straight into the block. `SetPointer` and `IndexPointer` hand
 * `PointerAt`'s address to the client-array and indexed-draw calls.
 */
#include "engine/graphics/DrawArrayBuffer.h"

#include <cstring>
#include <new>

#include "engine/core/LogFrontEnds.h"

namespace qel {

// The byte size is computed in 64 bits, then narrowed: 3 float components for 100 vertices give 3
// * 100 * 4 = 1200 bytes.
template <class T>
DrawArrayBuffer<T>::DrawArrayBuffer(bool in_vbo, int32_t component_count, int32_t vertex_count,
                                    int32_t byte_offset)
    : use_vbo(in_vbo),
      components(component_count),
      count(vertex_count),
      bytes(int32_t(int64_t(component_count) * vertex_count * int64_t(sizeof(T)))),
      offset(byte_offset) {}

template <class T>
DrawArrayBuffer<T>::~DrawArrayBuffer() {
    // Frees a staging copy left by a `BeginUpdate` that had no matching `EndUpdate`.
    delete[] staging;
}

template <class T>
void DrawArrayBuffer<T>::SetBase(uint8_t* block) {
    // Puts the cursor at the sub-buffer's first vertex, so the writers fill it from the start.
    cur = reinterpret_cast<T*>(block + offset);
}

template <class T>
void DrawArrayBuffer<T>::BeginUpdate(uint8_t* block, int32_t first, int32_t range) {
    // Kept for `EndUpdate`, which turns them into the byte range to upload.
    update_first = first;
    update_count = range;
    // Drops any staging copy from an earlier unfinished update, so a second `BeginUpdate` does not
    // leak it.
    delete[] staging;
    staging = nullptr;
    // A negative range stages zero elements. If the nothrow allocation fails, the cursor is null,
    // so writes do nothing and `EndUpdate` uploads nothing.
    if (use_vbo) {
        // Zeroed, so that a range whose attribute is not rewritten uploads no stale memory.
        staging = new (std::nothrow) T[size_t(range > 0 ? range : 0) * size_t(components)]();
        cur = staging;
    } else {
        // Cursor at vertex `first`: with offset 48, first 10 and 2 float components, that is block
        // + 48 + 20 floats, 128 bytes in. A null block gives a null cursor.
        cur = block ? reinterpret_cast<T*>(block + offset) + int64_t(first) * components : nullptr;
    }
}

template <class T>
void DrawArrayBuffer<T>::EndUpdate() {
    // Only buffer-object mode has staging. The array buffer must be bound to the draw array's
    // buffer, because the upload goes to whatever is bound.
    if (staging) {
        // With first 10, 3 components and float, the start is 120 bytes, written at offset + 120.
        // The whole range is uploaded, including values never written, which stay zero.
        const int64_t start = int64_t(update_first) * components * int64_t(sizeof(T));
        const int64_t length = int64_t(update_count) * components * int64_t(sizeof(T));
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset + start), GLsizeiptr(length), staging);
        delete[] staging;
        staging = nullptr;
    }
    // With no cursor, any later typed write is dropped until the next update.
    cur = nullptr;
}

template <class T>
void DrawArrayBuffer<T>::WriteRaw(const void* data, int32_t byte_offset, int32_t byte_count) {
    if (use_vbo) {
        // Goes straight to the bound buffer, relative to the sub-buffer's offset; the cursor is
        // neither used nor moved.
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(int64_t(offset) + byte_offset), GLsizeiptr(byte_count), data);
    } else if (cur && data && byte_count > 0) {
        // In memory, byte_offset counts from the cursor, not from the sub-buffer's start, and the
        // cursor is not advanced.
        std::memcpy(reinterpret_cast<uint8_t*>(cur) + byte_offset, data, size_t(byte_count));
    }
}

template <class T>
template <class A>
bool DrawArrayBuffer<T>::Accepts(int32_t arity) const {
    // The format is checked before the cursor, so a mismatched write logs even when there is no
    // cursor. An arity of 0 (the counted `Write`) skips the component check.
    if (gl_type != DrawArrayBuffer<A>::kGLType || (arity != 0 && components != arity)) {
        LogInfo(u"写入DrawArrayBuffer的数据格式错误!");
        return false;
    }
    // A matching write with no cursor is refused silently.
    return cur != nullptr;
}

template <class T>
template <class A>
void DrawArrayBuffer<T>::Put(int32_t arity, const A* values, int64_t value_count) {
    // `gl_type` differs for every argument type other than T, so `Accepts` refuses whenever A is
    // not T.
    if (!Accepts<A>(arity)) return;
    // Compiles the copy only when A is T; the other instantiations exist just to be refused above.
    if constexpr (std::is_same_v<A, T>) {
        if (!values || value_count <= 0) return;
        // value_count counts values, not vertices: Write(1.f, 2.f) into a 2-component float buffer
        // copies 2 floats and moves the cursor 2 floats on.
        std::memcpy(cur, values, size_t(value_count) * sizeof(T));
        cur += value_count;
    }
}

template <class T>
template <class A>
void DrawArrayBuffer<T>::Rect(A left, A top, A width, A height) {
    // Four two-value vertices, so only a 2-component sub-buffer accepts them. Left 10, top 20,
    // width 5, height 3 gives (10,20), (15,20), (15,23), (10,23). Each vertex is checked on its
    // own.
    Write(left, top);
    Write(A(left + width), top);
    Write(A(left + width), A(top + height));
    Write(left, A(top + height));
}

template <class T>
template <class A>
void DrawArrayBuffer<T>::Box(A x, A y, A z, A width, A height, A depth) {
    // Corners 0-3 lie in the z plane and 4-7 in the z + depth plane. With x 0 and width 2, corners
    // 0 and 1 sit at x 0 and x 2.
    const A right = A(x + width), bottom = A(y + height), back = A(z + depth);
    const A corners[8][3] = {
        {x, y, z},        {right, y, z},    {right, bottom, z},    {x, bottom, z},
        {x, y, back},     {right, y, back}, {right, bottom, back}, {x, bottom, back},
    };
    // Six quads: front, top, bottom, back, right, left.
    static constexpr int kOrder[24] = {0, 1, 2, 3, 4, 5, 1, 0, 3, 2, 6, 7, 5, 4, 7, 6, 1, 5, 6, 2, 4, 0, 3, 7};
    // Writes 24 single three-value vertices, four per quad; only a 3-component sub-buffer accepts
    // them.
    for (int corner : kOrder) Write3(corners[corner], 1);
}

template <class T>
const void* DrawArrayBuffer<T>::PointerAt(uint8_t* block) const {
    // Added as integers, so a null block yields the bare offset as a pointer, which GL reads as an
    // offset into the bound buffer object.
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(block) + uintptr_t(offset));
}

// The thirty writers, the same for each argument type.
#define QEL_DRAW_ARRAY_WRITER_BODIES(A)                                                                        \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write(const A* values, int32_t n) {                                               \
        Put<A>(0, values, n);                                                                                  \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write(A a) {                                                                      \
        Put<A>(1, &a, 1);                                                                                      \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write(A a, A b) {                                                                 \
        const A v[2] = {a, b};                                                                                 \
        Put<A>(2, v, 2);                                                                                       \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write(A a, A b, A c) {                                                            \
        const A v[3] = {a, b, c};                                                                              \
        Put<A>(3, v, 3);                                                                                       \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write(A a, A b, A c, A d) {                                                       \
        const A v[4] = {a, b, c, d};                                                                           \
        Put<A>(4, v, 4);                                                                                       \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write2(const A* pairs, int32_t n) {                                               \
        Put<A>(2, pairs, int64_t(n) * 2);                                                                      \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write3(const A* triples, int32_t n) {                                             \
        Put<A>(3, triples, int64_t(n) * 3);                                                                    \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::Write4(const A* quadruples, int32_t n) {                                          \
        Put<A>(4, quadruples, int64_t(n) * 4);                                                                 \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::WriteRect(A left, A top, A width, A height) {                                     \
        Rect<A>(left, top, width, height);                                                                     \
    }                                                                                                          \
    template <class T>                                                                                         \
    void DrawArrayBuffer<T>::WriteBox(A x, A y, A z, A width, A height, A depth) {                             \
        Box<A>(x, y, z, width, height, depth);                                                                 \
    }

// Writers exist only for float, double and int32_t. A uint32_t sub-buffer's `GL_UNSIGNED_INT`
// matches none of them, so every typed write to it is refused, and it is filled through
// `WriteRaw`.
QEL_DRAW_ARRAY_WRITER_BODIES(float)
QEL_DRAW_ARRAY_WRITER_BODIES(double)
QEL_DRAW_ARRAY_WRITER_BODIES(int32_t)
#undef QEL_DRAW_ARRAY_WRITER_BODIES

// ---- attribute pointers -----------------------------------------------------------------------

void SetClientArrayPointer(DrawArrayAttribute attribute, int32_t components, GLenum gl_type, const void* values) {
    // Stride 0 means tightly packed values. There is no default case, so a value outside the enum
    // sets nothing.
    switch (attribute) {
    case DrawArrayAttribute::Vertex: glVertexPointer(components, gl_type, 0, values); break;
    case DrawArrayAttribute::TexCoord: glTexCoordPointer(components, gl_type, 0, values); break;
    case DrawArrayAttribute::Color: glColorPointer(components, gl_type, 0, values); break;
    // Normals and fog coordinates take no component count, because GL fixes them at 3 and 1.
    case DrawArrayAttribute::Normal: glNormalPointer(gl_type, 0, values); break;
    case DrawArrayAttribute::SecondColor: glSecondaryColorPointer(components, gl_type, 0, values); break;
    case DrawArrayAttribute::FogCoord: glFogCoordPointer(gl_type, 0, values); break;
    // Indices are not a client array; `DrawArrayIndex::IndexPointer` supplies their address to the
    // draw instead.
    case DrawArrayAttribute::Index: break;
    }
}

template <class T, DrawArrayAttribute Attribute>
void DrawArrayAttributeBuffer<T, Attribute>::SetPointer(uint8_t* block) {
    // Uses the runtime component count and type, so the pointer matches whatever the constructor
    // was given.
    SetClientArrayPointer(Attribute, this->components, this->gl_type, this->PointerAt(block));
}

template <class T>
const void* DrawArrayIndex<T>::IndexPointer(uint8_t* block, int32_t first) const {
    // Offset 256, first 6 and uint32_t give 256 + 24 = 280 bytes.
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(this->PointerAt(block)) +
                                         uintptr_t(first) * sizeof(T));
}

// The member templates are defined only in this file, so only the combinations listed here can be
// used elsewhere; any other combination fails at link time.
template class DrawArrayBuffer<float>;
template class DrawArrayBuffer<double>;
template class DrawArrayBuffer<int32_t>;
template class DrawArrayBuffer<uint32_t>;
template class DrawArrayAttributeBuffer<float, DrawArrayAttribute::Vertex>;
template class DrawArrayAttributeBuffer<double, DrawArrayAttribute::Vertex>;
template class DrawArrayAttributeBuffer<int32_t, DrawArrayAttribute::Vertex>;
template class DrawArrayAttributeBuffer<float, DrawArrayAttribute::TexCoord>;
template class DrawArrayAttributeBuffer<double, DrawArrayAttribute::TexCoord>;
template class DrawArrayAttributeBuffer<int32_t, DrawArrayAttribute::TexCoord>;
template class DrawArrayAttributeBuffer<float, DrawArrayAttribute::Color>;
template class DrawArrayAttributeBuffer<float, DrawArrayAttribute::Normal>;
template class DrawArrayAttributeBuffer<double, DrawArrayAttribute::Normal>;
template class DrawArrayAttributeBuffer<float, DrawArrayAttribute::SecondColor>;
template class DrawArrayAttributeBuffer<float, DrawArrayAttribute::FogCoord>;
template class DrawArrayAttributeBuffer<double, DrawArrayAttribute::FogCoord>;
template class DrawArrayIndex<uint32_t>;

}  // namespace qel
