/*
 * Builds and drives a vertex container. The constructor sizes each flagged attribute and places
 * the typed sub-buffers end to end at rising byte offsets. They are backed by one zeroed memory
 * block or one buffer object. Begin and BeginUpdate give every sub-buffer the base it writes
 * through and set the state that End reads to choose between unmapping and uploading. Bind and
 * Draw then point the client arrays at that base and issue the draw. DrawClientArrays does the
 * same client-array work for arrays the caller owns.
 */
#include "engine/graphics/DrawArray.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <type_traits>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// Larger arrays crash some drivers; they are still made.
constexpr int64_t kLargeArrayBytes = 16777216;

// This order sets both the byte offsets in the block and the order of the buffers list, so when a
// vertex sub-buffer exists it is GetBuffer(0).
constexpr DrawArrayAttribute kLayoutOrder[] = {
    DrawArrayAttribute::Vertex, DrawArrayAttribute::TexCoord,    DrawArrayAttribute::Color,
    DrawArrayAttribute::Normal, DrawArrayAttribute::SecondColor, DrawArrayAttribute::FogCoord,
    DrawArrayAttribute::Index,
};

bool IsBufferUsage(GLenum usage) {
    return usage == GL_STREAM_DRAW || usage == GL_STATIC_DRAW || usage == GL_DYNAMIC_DRAW;
}

// Every type except GL_DOUBLE counts as four bytes, which covers GL_FLOAT, GL_INT and
// GL_UNSIGNED_INT.
int32_t ComponentBytes(GLenum gl_type) { return gl_type == GL_DOUBLE ? 8 : 4; }

int ClientArray(DrawArrayAttribute attribute) { return int(attribute); }

// Whether filled shapes from a client vertex array of two coordinates a point lie wholly outside
// the scissor bound (IsOutsideScissorBound). Points and lines, which may be drawn wider, and
// other layouts are not told apart here: false.
bool IsArrayOutsideScissorBound(GLenum primitive, const void* vertices, const DrawArrayFormat& format,
                                int32_t count) {
    const bool filled = primitive == GL_TRIANGLES || primitive == GL_TRIANGLE_STRIP || primitive == GL_TRIANGLE_FAN ||
                        primitive == GL_QUADS || primitive == GL_QUAD_STRIP || primitive == GL_POLYGON;
    if (!filled || format.components != 2 || count <= 0 ||
        (format.gl_type != GL_FLOAT && format.gl_type != GL_DOUBLE))
        return false;
    // Vertices are read as tightly packed x, y pairs, and their bounding box is tested. For
    // example, (0,0), (10,0) and (0,5) give left 0, top 0, right 10 and bottom 5.
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double x = format.gl_type == GL_FLOAT ? static_cast<const float*>(vertices)[i * 2]
                                                    : static_cast<const double*>(vertices)[i * 2];
        const double y = format.gl_type == GL_FLOAT ? static_cast<const float*>(vertices)[i * 2 + 1]
                                                    : static_cast<const double*>(vertices)[i * 2 + 1];
        left = i == 0 ? x : std::min(left, x), right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y), bottom = i == 0 ? y : std::max(bottom, y);
    }
    return IsOutsideScissorBound(left, top, right, bottom);
}

}  // namespace

DrawArray::DrawArray(GLenum usage_kind, GLenum primitive_type, int32_t vertex_count, DrawArrayFlags flag_word)
    : flags(flag_word), usage(usage_kind), count(vertex_count < 0 ? 0 : vertex_count), primitive(primitive_type) {
    // On a driver without buffer objects, use_vbo stays false without a log line. Only a wrong
    // usage on a capable driver is reported.
    if (usage != 0 && OpenGLCaps.vbo) {
        use_vbo = IsBufferUsage(usage);
        if (!use_vbo)
            LogInfo(u"由于你在创建DrawArray时，没有指定缓冲区数据类型，或是类型不正确，所以程序将自动改为不使用VBO技术，"
                    u"以保证程序正常。");
    }

    // Offsets and the total are 32-bit: a count whose arrays pass that is refused.
    int64_t total = 0;
    // This pass only feeds the 32-bit guard. For example, 1,000,000 vertices with two-float
    // positions and four-float colours need 24,000,000 bytes: far under the limit, but over the 16
    // MB warning.
    for (DrawArrayAttribute attribute : kLayoutOrder) {
        DrawArrayFormat format;
        if (FindDrawArrayFormat(flags, attribute, format))
            total += int64_t(format.components) * ComponentBytes(format.gl_type) * count;
    }
    if (total > INT32_MAX) {
        LogError(u"DrawArray的顶点数<%d>过大", count);
        // The sub-buffers below are then made for zero vertices, so the array exists but holds
        // nothing.
        count = 0;
    }

    // The running offset restarts here. AddBuffer hands each sub-buffer the byte count placed
    // before it, then adds that sub-buffer's own size. With 100 vertices, a two-float position
    // sits at 0 and a two-float texture coordinate at 800.
    total = 0;
    for (DrawArrayAttribute attribute : kLayoutOrder) {
        DrawArrayBufferInterface* buffer = AddBuffer(attribute, total);
        switch (attribute) {
        case DrawArrayAttribute::Vertex: vertex = buffer; break;
        case DrawArrayAttribute::TexCoord: tex_coord = buffer; break;
        case DrawArrayAttribute::Color: color = buffer; break;
        case DrawArrayAttribute::Normal: normal = buffer; break;
        case DrawArrayAttribute::SecondColor: second_color = buffer; break;
        case DrawArrayAttribute::FogCoord: fog_coord = buffer; break;
        case DrawArrayAttribute::Index: index = buffer; break;
        }
    }
    indexed = index != nullptr;
    size = int32_t(total);
    if (size > kLargeArrayBytes) LogError(u"DrawArrays缓冲区超过了16MB，在一些显卡上可能直接造成程序崩溃！");

    if (use_vbo) {
        glGenBuffers(1, &vbo);
        BindArrayBuffer(vbo);
        // The buffer object gets its full size with no data, so its contents are undefined until
        // written. The memory block is instead value-initialised to zeros.
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, usage);
    } else {
        data = new (std::nothrow) uint8_t[size_t(size)]();
        if (!data) LogError(u"DrawArray无法分配%d字节", size);
    }
}

DrawArray::~DrawArray() {
    // Sub-buffers are deleted first, in reverse creation order. Then the block or buffer object
    // they point into is released.
    for (int32_t i = buffers.GetCount() - 1; i >= 0; --i) delete Buffer(i);
    if (use_vbo)
        DeleteArrayBuffer(vbo);
    else
        delete[] data;
    buffers.Clear();
}

template <class T>
DrawArrayBufferInterface* DrawArray::MakeBuffer(DrawArrayAttribute attribute, int32_t components, int32_t offset) {
    // The if constexpr tests fix the accepted types. Vertices and texture coordinates take
    // anything but uint32_t; colours and secondary colours take float only. Normals and fog
    // coordinates take float or double, and indices take uint32_t only. Any other pairing returns
    // null.
    switch (attribute) {
    case DrawArrayAttribute::Vertex:
        if constexpr (!std::is_same_v<T, uint32_t>) return new DrawArrayVertex<T>(use_vbo, components, count, offset);
        break;
    case DrawArrayAttribute::TexCoord:
        if constexpr (!std::is_same_v<T, uint32_t>)
            return new DrawArrayTexCoord<T>(use_vbo, components, count, offset);
        break;
    case DrawArrayAttribute::Color:
        if constexpr (std::is_same_v<T, float>) return new DrawArrayColor<T>(use_vbo, components, count, offset);
        break;
    case DrawArrayAttribute::Normal:
        if constexpr (std::is_floating_point_v<T>) return new DrawArrayNormal<T>(use_vbo, components, count, offset);
        break;
    case DrawArrayAttribute::SecondColor:
        if constexpr (std::is_same_v<T, float>) return new DrawArray2Color<T>(use_vbo, components, count, offset);
        break;
    case DrawArrayAttribute::FogCoord:
        if constexpr (std::is_floating_point_v<T>)
            return new DrawArrayFogCoord<T>(use_vbo, components, count, offset);
        break;
    case DrawArrayAttribute::Index:
        if constexpr (std::is_same_v<T, uint32_t>) return new DrawArrayIndex<T>(use_vbo, components, count, offset);
        break;
    }
    return nullptr;
}

DrawArrayBufferInterface* DrawArray::AddBuffer(DrawArrayAttribute attribute, int64_t& total) {
    DrawArrayFormat format;
    if (!FindDrawArrayFormat(flags, attribute, format)) return nullptr;
    const int32_t offset = int32_t(total);
    DrawArrayBufferInterface* buffer = nullptr;
    switch (format.gl_type) {
    case GL_FLOAT: buffer = MakeBuffer<float>(attribute, format.components, offset); break;
    case GL_DOUBLE: buffer = MakeBuffer<double>(attribute, format.components, offset); break;
    case GL_INT: buffer = MakeBuffer<int32_t>(attribute, format.components, offset); break;
    // Any type other than GL_FLOAT, GL_DOUBLE or GL_INT is taken as uint32_t, the only type an
    // index sub-buffer accepts.
    default: buffer = MakeBuffer<uint32_t>(attribute, format.components, offset); break;
    }
    // A rejected type drops the attribute without moving the offset, so the next sub-buffer takes
    // its place.
    if (!buffer) return nullptr;
    total += buffer->GetByteSize();
    buffers.Add(buffer);
    return buffer;
}

DrawArrayBufferInterface* DrawArray::GetBuffer(int32_t i) const {
    return i >= 0 && i < buffers.GetCount() ? Buffer(i) : nullptr;
}

void DrawArray::Begin(GLenum access) {
    if (use_vbo) {
        BindArrayBuffer(vbo);
        // Mapping replaces data with the driver's pointer. End sets data back to null after
        // unmapping, so in buffer-object mode data is valid only between the two calls.
        data = static_cast<uint8_t*>(glMapBuffer(GL_ARRAY_BUFFER, access));
        if (!data) {
            LogInfo(u"glMapBuffer失败！");
            return;
        }
    }
    // In memory mode, a block that failed to allocate also leaves the state at 0, so End then
    // returns false.
    if (!data) return;
    for (int32_t i = 0; i < buffers.GetCount(); ++i) Buffer(i)->SetBase(data);
    state = 1;
}

void DrawArray::BeginUpdate(int32_t first, int32_t range) {
    if (use_vbo) BindArrayBuffer(vbo);
    // Unlike Begin, no map is made and nothing can stop it. The state becomes 2 even in
    // buffer-object mode, where data is null here.
    for (int32_t i = 0; i < buffers.GetCount(); ++i) Buffer(i)->BeginUpdate(data, first, range);
    state = 2;
}

bool DrawArray::End() {
    if (state == 0) return false;
    // The state is read and cleared first. A second End therefore returns false, and a failed
    // unmap still leaves the array idle.
    const int32_t ended = state;
    state = 0;
    if (use_vbo) {
        BindArrayBuffer(vbo);
        // Clears every cursor, and uploads the staging copies of a range update.
        for (int32_t i = 0; i < buffers.GetCount(); ++i) Buffer(i)->EndUpdate();
        if (ended == 1) {
            data = nullptr;
            return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
        }
        return true;
    }
    // In memory the cursors of a full write stay where the writes left them.
    if (ended == 2)
        for (int32_t i = 0; i < buffers.GetCount(); ++i) Buffer(i)->EndUpdate();
    return true;
}

void DrawArray::Bind() {
    // Without a buffer object of its own, any bound array buffer is released, so the pointers set
    // below are read as memory addresses rather than offsets.
    if (use_vbo)
        BindArrayBuffer(vbo);
    else if (OpenGLCaps.vbo)
        UnbindArrayBuffer();
    // Only the first six attributes are client arrays here; entry k drives client array k + 1. A
    // null or disabled sub-buffer has its array switched off, so state left by an earlier draw
    // does not feed this one.
    DrawArrayBufferInterface* const attributes[] = {vertex, tex_coord, color, normal, second_color, fog_coord};
    for (size_t k = 0; k < std::size(attributes); ++k) {
        DrawArrayBufferInterface* buffer = attributes[k];
        const int client_array = int(k) + 1;
        if (buffer && buffer->enabled) {
            EnableClientArray(client_array);
            buffer->SetPointer(data);
        } else {
            DisableClientArray(client_array);
        }
    }
    // The indices are read by the indexed draw, not through a client array.
    DisableClientArray(ClientArray(DrawArrayAttribute::Index));
}

void DrawArray::Draw(int32_t first, int32_t range) {
    // A range of 0 means up to the last vertex: with count 100 and first 40, 60 vertices are
    // drawn.
    if (range == 0) range = count - first;
    if (!use_vbo && !data) return;  // its block could not be allocated
    Bind();
    if (!indexed) {
        glDrawArrays(primitive, first, range);
        return;
    }
    // The cast relies on the index sub-buffer always being a DrawArrayIndex<uint32_t>, the only
    // index type MakeBuffer builds.
    auto* indices = static_cast<DrawArrayIndex<uint32_t>*>(index);
    if (use_vbo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo);
    // In buffer-object mode the same buffer is bound as the element buffer, and data is null after
    // End. What IndexPointer builds from that base is therefore read as an offset into the buffer.
    glDrawElements(primitive, range, GL_UNSIGNED_INT, indices->IndexPointer(data, first));
    // Unbinding afterwards keeps later indexed draws from client memory from having their pointers
    // read as offsets into this buffer.
    if (use_vbo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DrawArray::Draw() { Draw(0, count); }

// ---- client arrays ----------------------------------------------------------------------------

void DrawClientArrays(GLenum primitive, const void* vertices, const void* tex_coords, const void* colors,
                      const void* normals, DrawArrayFlags flags, int32_t count) {
    if (!vertices) return;
    // Unbinding makes the pointers below client addresses. The three attributes this function
    // never feeds are switched off, so arrays a DrawArray left enabled take no part in the draw.
    UnbindArrayBuffer();
    DisableClientArray(ClientArray(DrawArrayAttribute::SecondColor));
    DisableClientArray(ClientArray(DrawArrayAttribute::FogCoord));
    DisableClientArray(ClientArray(DrawArrayAttribute::Index));
    const struct {
        DrawArrayAttribute attribute;
        const void* values;
    } arrays[] = {{DrawArrayAttribute::Vertex, vertices},
                  {DrawArrayAttribute::TexCoord, tex_coords},
                  {DrawArrayAttribute::Color, colors},
                  {DrawArrayAttribute::Normal, normals}};
    DrawArrayFormat vertex_format;
    for (const auto& array : arrays) {
        if (!array.values) {
            DisableClientArray(ClientArray(array.attribute));
            continue;
        }
        EnableClientArray(ClientArray(array.attribute));
        // An array whose bits are missing from the flags is enabled without a pointer call.
        DrawArrayFormat format;
        if (FindDrawArrayFormat(flags, array.attribute, format)) {
            SetClientArrayPointer(array.attribute, format.components, format.gl_type, array.values);
            if (array.attribute == DrawArrayAttribute::Vertex) vertex_format = format;
        }
    }
    // The state is set all the same; only a draw that could change no pixel within a part of the
    // window drawn again is left out (each draw costs the driver its state).
    if (!IsArrayOutsideScissorBound(primitive, vertices, vertex_format, count)) glDrawArrays(primitive, 0, count);
    // Only the arrays this call enabled are switched off again, the vertices last.
    for (int i = 3; i >= 0; --i)
        if (arrays[i].values) DisableClientArray(ClientArray(arrays[i].attribute));
}

}  // namespace qel
