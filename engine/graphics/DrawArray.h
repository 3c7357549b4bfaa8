#pragma once
// qel::DrawArray, the engine's vertex container. The flags (DrawArrayFlags.h) choose the
// attributes; each gets a typed sub-buffer of count vertices, all packed one after another (not
// interleaved) in the layout order vertex, texture coordinate, colour, normal, secondary colour,
// fog coordinate, index, into one memory block or one vertex buffer object.
//
// Use: Begin (all vertices) or BeginUpdate (a range), the writers of the public sub-buffer
// pointers, End, then Draw. A buffer object's memory is addressable only between Begin and End; a
// range update goes through a staging copy and uploads only that range. The index sub-buffer,
// when the flags ask for one, is filled with WriteRaw and makes Draw an indexed draw.
//
// Main thread, with the context current, after the capability probe; state changes go through
// the render-state cache. The draw array owns its sub-buffers and its memory or buffer object.
#include <GL/glew.h>

#include <cstdint>

#include "engine/core/List.h"
#include "engine/graphics/DrawArrayBuffer.h"
#include "engine/graphics/DrawArrayFlags.h"

namespace qel {

class DrawArray {
public:
    // Usage 0 asks for client memory; GL_STREAM_DRAW, GL_STATIC_DRAW and GL_DYNAMIC_DRAW make a
    // buffer object where the driver has them (any other usage falls back to memory, logged).
    DrawArray(GLenum usage, GLenum primitive, int32_t count, DrawArrayFlags flags);
    ~DrawArray();
    DrawArray(const DrawArray&) = delete;
    DrawArray& operator=(const DrawArray&) = delete;

    // Starts writing all vertices; access goes to glMapBuffer (GL_WRITE_ONLY). A failed map is
    // logged; the writes then do nothing and End returns false.
    void Begin(GLenum access);
    // Starts rewriting vertices first .. first + count - 1.
    void BeginUpdate(int32_t first, int32_t count);
    // Finishes writing; false when nothing was begun or the driver lost the mapped data.
    bool End();
    // Points the client arrays at the data.
    void Bind();
    // Draws count vertices from first (count 0: up to the last vertex).
    void Draw(int32_t first, int32_t count);
    void Draw();

    bool UsesVBO() const { return use_vbo; }
    bool IsIndexed() const { return indexed; }
    DrawArrayFlags GetFlags() const { return flags; }
    int32_t GetState() const { return state; }  // 0 idle, 1 writing (Begin), 2 updating a range
    GLuint GetVBO() const { return vbo; }
    GLenum GetUsage() const { return usage; }
    int32_t GetCount() const { return count; }
    int32_t GetSize() const { return size; }
    GLenum GetPrimitive() const { return primitive; }
    // The memory block; in a buffer object the mapped memory between Begin and End, else null.
    uint8_t* GetData() const { return data; }
    int32_t GetBufferCount() const { return buffers.GetCount(); }
    // The sub-buffers in creation (layout) order; null outside 0..count-1.
    DrawArrayBufferInterface* GetBuffer(int32_t index) const;

    // The sub-buffers; null where the flags have no such attribute. Callers write through them.
    DrawArrayBufferInterface* vertex = nullptr;
    DrawArrayBufferInterface* tex_coord = nullptr;
    DrawArrayBufferInterface* color = nullptr;
    DrawArrayBufferInterface* normal = nullptr;
    DrawArrayBufferInterface* second_color = nullptr;
    DrawArrayBufferInterface* fog_coord = nullptr;
    DrawArrayBufferInterface* index = nullptr;

private:
    DrawArrayBufferInterface* Buffer(int32_t i) const { return *buffers.GetItem(i); }
    // Makes the attribute's sub-buffer for the first matching flag bit; null when none is set.
    DrawArrayBufferInterface* AddBuffer(DrawArrayAttribute attribute, int64_t& total);
    template <class T>
    DrawArrayBufferInterface* MakeBuffer(DrawArrayAttribute attribute, int32_t components, int32_t offset);

    bool use_vbo = false;
    bool indexed = false;
    DrawArrayFlags flags;
    int32_t state = 0;
    GLuint vbo = 0;
    GLenum usage;
    int32_t count;
    uint8_t* data = nullptr;
    int32_t size = 0;
    List<DrawArrayBufferInterface*> buffers;
    GLenum primitive;
};

// Draws count vertices from the caller's arrays, described by the flags' vertex, texture
// coordinate, colour and normal bits (each array may be null but the vertices), without a draw
// array; nothing when vertices is null. The arrays' client states are off afterwards.
void DrawClientArrays(GLenum primitive, const void* vertices, const void* tex_coords, const void* colors,
                      const void* normals, DrawArrayFlags flags, int32_t count);

}  // namespace qel
