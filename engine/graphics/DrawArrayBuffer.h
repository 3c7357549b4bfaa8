#pragma once
// The sub-buffers of a draw array: one per vertex attribute, each count x components values of
// one type, laid out at an offset of the draw array's memory block or buffer object.
//
// Writers are strictly typed: a writer of argument type A writes only into a sub-buffer of
// component type A, and the fixed-arity writers only when the component count is their arity.
// Any other call logs "写入DrawArrayBuffer的数据格式错误!" and writes nothing, once per rejected
// write (a rejected WriteRect logs four lines, a rejected WriteBox 24). Callers holding ints for a
// float sub-buffer convert them at the call. A write outside Begin/BeginUpdate (no cursor) does
// nothing and logs nothing. The cursor is not bounds-checked: callers write at most count
// vertices. Main thread, with the context current.
#include <GL/glew.h>

#include <cstdint>
#include <type_traits>

#include "engine/graphics/DrawArrayFlags.h"

namespace qel {

// The ten writers of one argument type A, declared with the given ending (" = 0" or " override").
#define QEL_DRAW_ARRAY_WRITERS(A, ending)                                         \
    virtual void Write(const A* values, int32_t count) ending;                    \
    virtual void Write(A a) ending;                                               \
    virtual void Write(A a, A b) ending;                                          \
    virtual void Write(A a, A b, A c) ending;                                     \
    virtual void Write(A a, A b, A c, A d) ending;                                \
    virtual void Write2(const A* pairs, int32_t count) ending;                    \
    virtual void Write3(const A* triples, int32_t count) ending;                  \
    virtual void Write4(const A* quadruples, int32_t count) ending;               \
    virtual void WriteRect(A left, A top, A width, A height) ending;              \
    virtual void WriteBox(A x, A y, A z, A width, A height, A depth) ending;

class DrawArrayBufferInterface {
public:
    virtual ~DrawArrayBufferInterface() = default;
    // components x count x the size of a component
    virtual int32_t GetByteSize() const = 0;
    // The cursor to the sub-buffer's first vertex in the block.
    virtual void SetBase(uint8_t* block) = 0;
    // Starts rewriting vertices first .. first + count - 1: in a buffer object through a staging
    // copy, in memory in place.
    virtual void BeginUpdate(uint8_t* block, int32_t first, int32_t count) = 0;
    // Uploads the staging copy (buffer object, array buffer bound), frees it and clears the cursor.
    virtual void EndUpdate() = 0;
    // Bytes at byte_offset of the sub-buffer, unchecked: into the bound buffer object, or in
    // memory at the cursor (nothing without one).
    virtual void WriteRaw(const void* data, int32_t byte_offset, int32_t byte_count) = 0;
    QEL_DRAW_ARRAY_WRITERS(float, = 0)
    QEL_DRAW_ARRAY_WRITERS(double, = 0)
    QEL_DRAW_ARRAY_WRITERS(int32_t, = 0)
    // Points the attribute's client array at block + offset (in a buffer object the block is
    // null, so the pointer is the offset into the bound buffer).
    virtual void SetPointer(uint8_t* block) = 0;

    // The sub-buffer takes part in Bind.
    bool enabled = true;
};

template <class T>
class DrawArrayBuffer : public DrawArrayBufferInterface {
public:
    // The GL type of the components.
    static constexpr GLenum kGLType = std::is_same_v<T, float>    ? GL_FLOAT
                                      : std::is_same_v<T, double> ? GL_DOUBLE
                                      : std::is_same_v<T, int32_t> ? GL_INT
                                                                   : GL_UNSIGNED_INT;

    DrawArrayBuffer(bool in_vbo, int32_t component_count, int32_t vertex_count, int32_t byte_offset);
    ~DrawArrayBuffer() override;
    DrawArrayBuffer(const DrawArrayBuffer&) = delete;
    DrawArrayBuffer& operator=(const DrawArrayBuffer&) = delete;

    int32_t GetByteSize() const override { return bytes; }
    void SetBase(uint8_t* block) override;
    void BeginUpdate(uint8_t* block, int32_t first, int32_t count) override;
    void EndUpdate() override;
    void WriteRaw(const void* data, int32_t byte_offset, int32_t byte_count) override;
    QEL_DRAW_ARRAY_WRITERS(float, override)
    QEL_DRAW_ARRAY_WRITERS(double, override)
    QEL_DRAW_ARRAY_WRITERS(int32_t, override)

    int32_t GetComponents() const { return components; }
    int32_t GetCount() const { return count; }
    GLenum GetGLType() const { return gl_type; }
    int32_t GetOffset() const { return offset; }
    const T* GetCursor() const { return cur; }

protected:
    // True when a write of argument type A and the arity (0: any) may go ahead; logs a refusal.
    template <class A>
    bool Accepts(int32_t arity) const;
    template <class A>
    void Put(int32_t arity, const A* values, int64_t value_count);
    template <class A>
    void Rect(A left, A top, A width, A height);
    template <class A>
    void Box(A x, A y, A z, A width, A height, A depth);
    // The client-array pointer of block + offset, without arithmetic on a null block.
    const void* PointerAt(uint8_t* block) const;

    bool use_vbo;
    int32_t components;
    int32_t count;
    GLenum gl_type = kGLType;
    int32_t bytes;
    int32_t offset;
    T* cur = nullptr;
    T* staging = nullptr;
    int32_t update_first = 0;
    int32_t update_count = 0;
};

#undef QEL_DRAW_ARRAY_WRITERS

// Points the attribute's client array (vertex, texture coordinate, colour, normal, secondary
// colour or fog coordinate) at values of the format, stride 0; nothing for the index attribute.
void SetClientArrayPointer(DrawArrayAttribute attribute, int32_t components, GLenum gl_type, const void* values);

// The attribute classes: each points its own client array at the sub-buffer.
template <class T, DrawArrayAttribute Attribute>
class DrawArrayAttributeBuffer final : public DrawArrayBuffer<T> {
public:
    using DrawArrayBuffer<T>::DrawArrayBuffer;
    ~DrawArrayAttributeBuffer() override = default;
    void SetPointer(uint8_t* block) override;
};

template <class T>
using DrawArrayVertex = DrawArrayAttributeBuffer<T, DrawArrayAttribute::Vertex>;
template <class T>
using DrawArrayTexCoord = DrawArrayAttributeBuffer<T, DrawArrayAttribute::TexCoord>;
template <class T>
using DrawArrayColor = DrawArrayAttributeBuffer<T, DrawArrayAttribute::Color>;
template <class T>
using DrawArrayNormal = DrawArrayAttributeBuffer<T, DrawArrayAttribute::Normal>;
template <class T>
using DrawArray2Color = DrawArrayAttributeBuffer<T, DrawArrayAttribute::SecondColor>;
template <class T>
using DrawArrayFogCoord = DrawArrayAttributeBuffer<T, DrawArrayAttribute::FogCoord>;

// Indices are filled with WriteRaw and read by the indexed draw, never bound as a client array:
// SetPointer does nothing.
template <class T>
class DrawArrayIndex final : public DrawArrayBuffer<T> {
public:
    using DrawArrayBuffer<T>::DrawArrayBuffer;
    ~DrawArrayIndex() override = default;
    void SetPointer(uint8_t*) override {}
    // The first index's address for glDrawElements: in memory block + offset, in a buffer object
    // the offset into the bound element buffer.
    const void* IndexPointer(uint8_t* block, int32_t first) const;
};

}  // namespace qel
