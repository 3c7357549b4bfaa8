/*
 * Tests DrawArray, which lays out one sub-buffer per attribute chosen by flag bits, one after
 * another in a single block. The attributes are vertex, texture coordinate, colour, normal, second
 * colour, fog coordinate and index. Typed writers fill the sub-buffers between Begin or
 * BeginUpdate and End. The layout tests read each sub-buffer back through a dynamic_cast to its
 * component type, and the writer tests compare the block's bytes. The drawing tests use a GL
 * context and a call recorder to check several things: memory and buffer-object storage draw
 * alike, the usage picks the storage, and DrawClientArrays culls shapes against a scissor bound.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/DrawArray.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::Call;
using test::GLRecorder;
using test::LogRecorder;

// The tests compare these log lines word for word: the first once per refused write, the second
// when a usage is not accepted for a buffer object, the third when an array passes 16 MB.
const std::u16string kFormatLine = u"写入DrawArrayBuffer的数据格式错误!";
const std::u16string kUsageLine =
    u"由于你在创建DrawArray时，没有指定缓冲区数据类型，或是类型不正确，所以程序将自动改为不使用VBO技术，以保证程序正常。";
const std::u16string kLargeLine = u"DrawArrays缓冲区超过了16MB，在一些显卡上可能直接造成程序崩溃！";

// What a sub-buffer is, whatever its component type.
struct Layout {
    // A null sub-buffer describes as all zeros, which matches the default Layout used as none in
    // the tables.
    int32_t components = 0;
    GLenum gl_type = 0;
    int32_t bytes = 0;
    int32_t offset = 0;
    bool operator==(const Layout&) const = default;
};

// Returns false when the sub-buffer has another component type, so Describe can go on to the next
// type.
template <class T>
bool DescribeAs(const DrawArrayBufferInterface* buffer, Layout& layout) {
    auto* typed = dynamic_cast<const DrawArrayBuffer<T>*>(buffer);
    if (!typed) return false;
    layout = {typed->GetComponents(), typed->GetGLType(), typed->GetByteSize(), typed->GetOffset()};
    return true;
}

Layout Describe(const DrawArrayBufferInterface* buffer) {
    Layout layout;
    // Tries float, double, int32_t and uint32_t in turn and stops at the first that matches; a
    // null or unknown buffer keeps the zero layout.
    if (buffer && !DescribeAs<float>(buffer, layout) && !DescribeAs<double>(buffer, layout) &&
        !DescribeAs<int32_t>(buffer, layout))
        DescribeAs<uint32_t>(buffer, layout);
    return layout;
}

template <class T>
std::vector<T> ValuesAt(const DrawArray& array, int32_t offset, size_t count) {
    std::vector<T> values(count);
    // Reads count values of T from a byte offset, so it needs GetData to point at memory, as it
    // does for arrays without a buffer object.
    std::memcpy(values.data(), array.GetData() + offset, count * sizeof(T));
    return values;
}

TEST(DrawArrayLayout, SubBuffersFollowOneAnotherInLayoutOrder) {
    struct Case {
        const char* name;
        DrawArrayFlags flags;
        int32_t count;
        std::vector<Layout> buffers;  // vertex, tex_coord, color, normal, second_color, fog_coord, index
        int32_t size;
    };
    const Layout none;
    // Each size is components × type size × count, laid end to end. For example, 0x204 with 4
    // vertices gives 2 × 4 × 4 = 32 bytes of vertices at 0 and 32 of texture coordinates at 32,
    // which is 64 in all. With every attribute the offsets add up to 24, 56, 80, 128, 152, 168 and
    // 176.
    const std::vector<Case> cases = {
        {"texture quad", 0x204, 4, {{2, GL_FLOAT, 32, 0}, {2, GL_FLOAT, 32, 32}, none, none, none, none, none}, 64},
        {"coloured points", 0x6, 100, {{2, GL_FLOAT, 800, 0}, none, {4, GL_FLOAT, 1600, 800}, none, none, none, none},
         2400},
        {"first vertex bit wins", 0x10 | 0x4, 3, {{2, GL_FLOAT, 24, 0}, none, none, none, none, none, none}, 24},
        {"doubles", 0x2010, 3, {{2, GL_DOUBLE, 48, 0}, {2, GL_DOUBLE, 48, 48}, none, none, none, none, none}, 96},
        {"ints", 0x42, 5, {{2, GL_INT, 40, 0}, none, {4, GL_FLOAT, 80, 40}, none, none, none, none}, 120},
        {"3D lines", 0xA, 2, {{3, GL_FLOAT, 24, 0}, none, {4, GL_FLOAT, 32, 24}, none, none, none, none}, 56},
        {"every attribute", 0x8 | 0x800 | 0x1 | 0x200000 | 0x400000 | 0x1000000 | 0x2000000, 2,
         {{3, GL_FLOAT, 24, 0}, {4, GL_FLOAT, 32, 24}, {3, GL_FLOAT, 24, 56}, {3, GL_DOUBLE, 48, 80},
          {3, GL_FLOAT, 24, 128}, {1, GL_DOUBLE, 16, 152}, {1, GL_UNSIGNED_INT, 8, 168}},
         176},
        {"int texture coordinates", 0x4 | 0x40000, 1, {{2, GL_FLOAT, 8, 0}, {3, GL_INT, 12, 8}, none, none, none, none, none},
         20},
        {"no attributes", 0, 4, {none, none, none, none, none, none, none}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        // Usage 0 keeps the data in memory, so UsesVBO is false and GetData is not null.
        DrawArray array(0, GL_QUADS, c.count, c.flags);
        const DrawArrayBufferInterface* buffers[] = {array.vertex, array.tex_coord,    array.color, array.normal,
                                                     array.second_color, array.fog_coord, array.index};
        int32_t made = 0;
        // GetBuffer numbers only the sub-buffers that exist, in the fixed order of this list, so
        // made counts the non-null ones.
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(Describe(buffers[i]), c.buffers[i]) << i;
            if (buffers[i]) {
                EXPECT_EQ(array.GetBuffer(made++), buffers[i]);
            }
        }
        EXPECT_EQ(array.GetBufferCount(), made);
        EXPECT_EQ(array.GetSize(), c.size);
        EXPECT_EQ(array.IsIndexed(), array.index != nullptr);
        EXPECT_FALSE(array.UsesVBO());
        EXPECT_NE(array.GetData(), nullptr);
        // A valid layout logs nothing at all.
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(DrawArrayLayout, ArraysPast16MBAreMadeWithAWarning) {
    struct Case {
        DrawArrayFlags flags;
        int32_t count;
        int32_t size;
        bool warned;
    };
    // Exactly 16 MB, 2097152 × 2 floats × 4 bytes, passes silently. 4194305 fog floats give
    // 16777220 bytes, four over the limit, and warn. A warned array is still allocated.
    const Case cases[] = {
        {DrawArrayVertex2f, 2097152, 16777216, false},  // exactly 16 MB
        {DrawArrayFogCoord1f, 4194305, 16777220, true},
        {DrawArrayVertex2f | DrawArrayFogCoord1f, 2097152, 25165824, true},
    };
    for (const Case& c : cases) {
        LogRecorder log;
        DrawArray array(0, GL_POINTS, c.count, c.flags);
        EXPECT_EQ(array.GetSize(), c.size);
        EXPECT_NE(array.GetData(), nullptr);
        EXPECT_EQ(log.Errors(), c.warned ? std::vector<std::u16string>{kLargeLine} : std::vector<std::u16string>{});
    }

    // Arrays whose offsets would not fit 32 bits are made empty instead.
    LogRecorder refused;
    // INT32_MAX vertices of 3 + 4 doubles would need 56 × INT32_MAX bytes, so the array is made
    // with count and size 0 and one error line.
    DrawArray huge(0, GL_POINTS, INT32_MAX, DrawArrayVertex3d | DrawArrayTexCoord4d);
    EXPECT_EQ(huge.GetCount(), 0);
    EXPECT_EQ(huge.GetSize(), 0);
    EXPECT_EQ(refused.Errors().size(), 1u);
}

// ---- writers ----------------------------------------------------------------------------------

TEST(DrawArrayWriters, TypedWritersWriteOnlyTheirOwnType) {
    // refusals is the number of format lines the writes must log; floats are the first vertex
    // values afterwards, which stay zero wherever a write was refused.
    struct Case {
        const char* name;
        DrawArrayFlags flags;
        std::function<void(DrawArray&)> write;
        size_t refusals;
        std::vector<float> floats;  // the vertex sub-buffer's first values afterwards
    };
    // WriteRect takes left, top, width and height, so 10, 20, 30, 40 gives the corners (10,20),
    // (40,20), (40,60), (10,60). A refused rectangle logs once per corner, and a refused box logs
    // once per corner of its six faces: 24.
    const std::vector<Case> cases = {
        {"float pair on three components", 0x8, [](DrawArray& a) { a.vertex->Write(1.0f, 2.0f); }, 1, {0, 0, 0}},
        {"double pair on floats", 0x4, [](DrawArray& a) { a.vertex->Write(1.0, 2.0); }, 1, {0, 0}},
        {"int rectangle on floats", 0x4, [](DrawArray& a) { a.vertex->WriteRect(10, 20, 30, 40); }, 4,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"float rectangle", 0x4, [](DrawArray& a) { a.vertex->WriteRect(10.f, 20.f, 30.f, 40.f); }, 0,
         {10, 20, 40, 20, 40, 60, 10, 60}},
        {"rectangle on three components", 0x8, [](DrawArray& a) { a.vertex->WriteRect(1.f, 2.f, 3.f, 4.f); }, 4,
         {0, 0, 0}},
        {"box on two components", 0x4, [](DrawArray& a) { a.vertex->WriteBox(1.f, 2.f, 3.f, 4.f, 5.f, 6.f); }, 24,
         {0, 0}},
        {"values of any count", 0x8,
         [](DrawArray& a) {
             // A plain array write is not checked against the component count: four values on
             // three components are all written.
             const float v[4] = {1, 2, 3, 4};
             a.vertex->Write(v, 4);
         },
         0, {1, 2, 3, 4}},
        {"pairs", 0x4,
         [](DrawArray& a) {
             const float v[4] = {5, 6, 7, 8};
             a.vertex->Write2(v, 2);
             // Three values per vertex on two components are refused once, so the fifth float
             // stays 0.
             a.vertex->Write3(v, 1);
         },
         1, {5, 6, 7, 8, 0}},
        {"one after another", 0x4,
         [](DrawArray& a) {
             a.vertex->Write(1.f, 2.f);
             // A single value on two components is refused without moving the cursor, so the next
             // pair lands right after the first.
             a.vertex->Write(3.f);
             a.vertex->Write(3.f, 4.f);
         },
         1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawArray array(0, GL_QUADS, 24, c.flags);
        // Writes are only taken between Begin and End.
        array.Begin(GL_WRITE_ONLY);
        LogRecorder log;
        c.write(array);
        EXPECT_EQ(log.Infos(), std::vector<std::u16string>(c.refusals, kFormatLine));
        EXPECT_EQ(ValuesAt<float>(array, 0, c.floats.size()), c.floats);
        // End reports true after a matching Begin.
        EXPECT_TRUE(array.End());
    }
}

TEST(DrawArrayWriters, DoubleIntAndIndexSubBuffers) {
    DrawArray doubles(0, GL_QUADS, 4, 0x2010);
    doubles.Begin(GL_WRITE_ONLY);
    LogRecorder log;
    // Corners from (0.5, 1.5) with width 2 and height 3: (0.5,1.5), (2.5,1.5), (2.5,4.5),
    // (0.5,4.5).
    doubles.vertex->WriteRect(0.5, 1.5, 2.0, 3.0);
    doubles.tex_coord->WriteRect(0.f, 0.f, 1.f, 1.f);  // floats on doubles: refused
    EXPECT_EQ(ValuesAt<double>(doubles, 0, 8), (std::vector<double>{0.5, 1.5, 2.5, 1.5, 2.5, 4.5, 0.5, 4.5}));
    // The refused float rectangle logs once per corner: four lines.
    EXPECT_EQ(log.Infos().size(), 4u);

    log.Clear();
    // These flags give a three-int vertex sub-buffer and a uint32 index sub-buffer. With 2
    // vertices the vertices take 2 × 3 × 4 = 24 bytes, so the indices start at byte 24.
    DrawArray ints(0, GL_LINES, 2, 0x80 | 0x2000000);
    ints.Begin(GL_WRITE_ONLY);
    ints.vertex->Write(1, 2, 3);
    ints.vertex->Write(4.f, 5.f, 6.f);
    ints.index->Write(7);
    ints.index->Write(7.f);
    ints.index->Write(7.0);
    // The float triple on ints and the int, float and double single-value writes on the index are
    // all refused: four lines.
    EXPECT_EQ(log.Infos().size(), 4u);
    const uint32_t indices[2] = {1, 0};
    // WriteRaw copies bytes at an offset within the sub-buffer, with no type check.
    ints.index->WriteRaw(indices, 0, sizeof indices);
    EXPECT_EQ(ValuesAt<int32_t>(ints, 0, 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ValuesAt<uint32_t>(ints, 24, 2), (std::vector<uint32_t>{1, 0}));
}

TEST(DrawArrayWriters, BoxWritesSixQuads) {
    DrawArray array(0, GL_QUADS, 24, DrawArrayVertex3f);
    array.Begin(GL_WRITE_ONLY);
    array.vertex->WriteBox(0.f, 0.f, 0.f, 1.f, 2.f, 3.f);
    // p holds the box's eight corners from (0,0,0) to (1,2,3), and order lists the four corners of
    // each of the six faces in the order WriteBox writes them.
    const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    const int order[24] = {0, 1, 2, 3, 4, 5, 1, 0, 3, 2, 6, 7, 5, 4, 7, 6, 1, 5, 6, 2, 4, 0, 3, 7};
    std::vector<float> expected;
    for (int corner : order) expected.insert(expected.end(), p[corner], p[corner] + 3);
    EXPECT_EQ(ValuesAt<float>(array, 0, 72), expected);
}

TEST(DrawArrayWriters, WritesNeedABegin) {
    DrawArray array(0, GL_QUADS, 4, 0x204);
    LogRecorder log;
    // Without Begin, writes are dropped silently and the memory stays zero.
    array.vertex->Write(1.f, 2.f);
    array.tex_coord->WriteRect(1.f, 2.f, 3.f, 4.f);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(ValuesAt<float>(array, 0, 16), std::vector<float>(16, 0));
    // End without a Begin reports false.
    EXPECT_FALSE(array.End());

    array.Begin(GL_WRITE_ONLY);
    // GetState is 1 after Begin, 2 after BeginUpdate and 0 once closed; a second End reports
    // false.
    EXPECT_EQ(array.GetState(), 1);
    EXPECT_TRUE(array.End());
    EXPECT_FALSE(array.End());
    EXPECT_EQ(array.GetState(), 0);
}

TEST(DrawArrayWriters, MemoryUpdateRewritesItsRange) {
    DrawArray array(0, GL_QUADS, 4, 0x6);
    array.Begin(GL_WRITE_ONLY);
    for (int i = 0; i < 4; ++i) {
        array.vertex->Write(float(i), float(i));
        array.color->Write(1.f, 1.f, 1.f, 1.f);
    }
    array.End();
    // The update starts at vertex 2 and covers one vertex, so only floats 4 and 5 become 9.
    array.BeginUpdate(2, 1);
    EXPECT_EQ(array.GetState(), 2);
    array.vertex->Write(9.f, 9.f);
    EXPECT_TRUE(array.End());
    EXPECT_EQ(ValuesAt<float>(array, 0, 8), (std::vector<float>{0, 0, 1, 1, 9, 9, 3, 3}));
    // After an update the cursors are gone again.
    LogRecorder log;
    // A write after End is dropped without a log line; vertex 3, at byte 3 × 2 × 4 = 24, keeps 3,
    // 3.
    array.vertex->Write(5.f, 5.f);
    EXPECT_EQ(ValuesAt<float>(array, 24, 2), (std::vector<float>{3, 3}));
    EXPECT_TRUE(log.Lines().empty());
}

// ---- drawing ----------------------------------------------------------------------------------

class DrawArrayDrawing : public test::GLTest {
protected:
    void TearDown() override {
        // Tests that change the probe's result put the real one back.
        if (probed_) CheckOpenGLCaps();
        // Takes any pending GL errors, so none carry into the next test's checks.
        test::TakeGLErrors();
    }

    // Probes again as if the driver were of another vendor.
    void ProbeAsVendor(const char* vendor) {
        // Overrides only GL_VENDOR and passes every other string on to the real loader view.
        struct VendorView : GlewLoaderView {
            const char* vendor;
            const char* GetString(GLenum name) const override {
                return name == GL_VENDOR ? vendor : GlewLoaderView::GetString(name);
            }
        } view;
        view.vendor = vendor;
        LogRecorder quiet;
        // From here OpenGLCaps reflects the made-up vendor until TearDown probes again.
        CheckOpenGLCaps(view);
        probed_ = true;
    }

    // A red quad at (10, 20) of 30 x 40 and a green one at (50, 20) of 20 x 10.
    static void WriteQuads(DrawArray& array) {
        array.Begin(GL_WRITE_ONLY);
        array.vertex->WriteRect(10.f, 20.f, 30.f, 40.f);
        array.vertex->WriteRect(50.f, 20.f, 20.f, 10.f);
        // Four red corners for the first quad, then four green corners for the second, in vertex
        // order; End must succeed or the test stops.
        for (int i = 0; i < 4; ++i) array.color->Write(1.f, 0.f, 0.f, 1.f);
        for (int i = 0; i < 4; ++i) array.color->Write(0.f, 1.f, 0.f, 1.f);
        ASSERT_TRUE(array.End());
    }

    // An 80 × 70 region from the canvas origin holds both quads, whose far corners are (40, 60)
    // and (70, 30).
    static std::vector<uint8_t> Canvas() { return test::ReadCanvasRGBA(0, 0, 80, 70); }

    bool probed_ = false;
};

using Pixel = std::array<uint8_t, 4>;
constexpr Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlack = {0, 0, 0, 0};

TEST_F(DrawArrayDrawing, MemoryAndBufferObjectDrawTheSamePixels) {
    ASSERT_TRUE(OpenGLCaps.vbo);
    DrawArray memory(0, GL_QUADS, 8, DrawArrayVertex2f | DrawArrayColor4f);
    WriteQuads(memory);
    memory.Draw();
    EXPECT_EQ(test::ReadCanvasPixel(10, 20), kRed);
    // (39, 59) is the last pixel inside the red quad and (40, 20) the first pixel to its right.
    EXPECT_EQ(test::ReadCanvasPixel(39, 59), kRed);
    EXPECT_EQ(test::ReadCanvasPixel(40, 20), kBlack);
    EXPECT_EQ(test::ReadCanvasPixel(60, 25), kGreen);
    const std::vector<uint8_t> from_memory = Canvas();

    glClear(GL_COLOR_BUFFER_BIT);
    // With GL_STATIC_DRAW the data goes to a buffer object, and it must draw the very same canvas
    // bytes as memory storage.
    DrawArray buffered(GL_STATIC_DRAW, GL_QUADS, 8, DrawArrayVertex2f | DrawArrayColor4f);
    ASSERT_TRUE(buffered.UsesVBO());
    WriteQuads(buffered);
    EXPECT_EQ(buffered.GetData(), nullptr);  // only mapped between Begin and End
    buffered.Draw();
    EXPECT_EQ(Canvas(), from_memory);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(DrawArrayDrawing, WithoutBufferObjectsEveryArrayLivesInMemory) {
    // This vendor makes the probe switch buffer objects off, as the assertion below checks.
    ProbeAsVendor("Intel Open Source Technology Center");
    ASSERT_FALSE(OpenGLCaps.vbo);
    LogRecorder log;
    DrawArray array(GL_STATIC_DRAW, GL_QUADS, 8, DrawArrayVertex2f | DrawArrayColor4f);
    EXPECT_FALSE(array.UsesVBO());
    // Falling back to memory because buffer objects are off logs nothing, unlike a refused usage.
    EXPECT_TRUE(log.Lines().empty());
    WriteQuads(array);
    array.Draw();
    EXPECT_EQ(test::ReadCanvasPixel(20, 30), kRed);
    EXPECT_EQ(test::ReadCanvasPixel(69, 29), kGreen);
}

TEST_F(DrawArrayDrawing, UsageDecidesTheStorage) {
    struct Case {
        GLenum usage;
        bool vbo;
        bool logged;
    };
    // Only 0 and the three draw usages are accepted. 0 means memory. A read usage, or a value that
    // is not a usage at all, falls back to memory with the usage line.
    const Case cases[] = {{0, false, false},
                          {GL_STREAM_DRAW, true, false},
                          {GL_STATIC_DRAW, true, false},
                          {GL_DYNAMIC_DRAW, true, false},
                          {GL_STATIC_READ, false, true},
                          {GL_TRIANGLES, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        LogRecorder log;
        DrawArray array(c.usage, GL_QUADS, 4, 0x204);
        EXPECT_EQ(array.UsesVBO(), c.vbo);
        // GetVBO is non-zero exactly when a buffer object is used.
        EXPECT_EQ(array.GetVBO() != 0, c.vbo);
        EXPECT_EQ(log.Infos(), c.logged ? std::vector<std::u16string>{kUsageLine} : std::vector<std::u16string>{});
    }
}

TEST_F(DrawArrayDrawing, BufferUpdateChangesOnlyItsRange) {
    DrawArray array(GL_DYNAMIC_DRAW, GL_QUADS, 8, DrawArrayVertex2f | DrawArrayColor4f);
    WriteQuads(array);
    // 8 vertices × (2 vertex + 4 colour) floats.
    std::vector<float> before(8 * 6);
    BindArrayBuffer(array.GetVBO());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(before.size() * 4), before.data());

    // The second quad turns blue; its corners are written again as they were.
    array.BeginUpdate(4, 4);
    // The update starts at vertex 4 and covers four vertices, the second quad, so only its values
    // may change.
    array.vertex->WriteRect(50.f, 20.f, 20.f, 10.f);
    for (int i = 0; i < 4; ++i) array.color->Write(0.f, 0.f, 1.f, 1.f);
    ASSERT_TRUE(array.End());

    std::vector<float> after(before.size());
    BindArrayBuffer(array.GetVBO());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(after.size() * 4), after.data());
    for (size_t i = 0; i < after.size(); ++i) {
        // Vertices fill floats 0 to 15 and the first quad's colours 16 to 31, so the second quad's
        // colours start at float 32; in each group of four, index 1 is green and 2 is blue.
        const bool colour_of_second_quad = i >= 16 + 16 && (i - 32) % 4 == 1;  // green became 0
        const bool blue_of_second_quad = i >= 16 + 16 && (i - 32) % 4 == 2;
        if (colour_of_second_quad)
            EXPECT_EQ(after[i], 0.f) << i;
        else if (blue_of_second_quad)
            EXPECT_EQ(after[i], 1.f) << i;
        else
            EXPECT_EQ(after[i], before[i]) << i;
    }
    array.Draw();
    EXPECT_EQ(test::ReadCanvasPixel(20, 30), kRed);
    EXPECT_EQ(test::ReadCanvasPixel(60, 25), (Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(DrawArrayDrawing, FailedMapWritesNothing) {
    DrawArray array(GL_STATIC_DRAW, GL_QUADS, 4, 0x204);
    LogRecorder log;
    array.Begin(0);  // not an access mode: the driver maps nothing
    array.vertex->Write(1.f, 2.f);
    // A failed map logs one line, leaves the state closed and drops the write, and End then
    // reports false.
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"glMapBuffer失败！"});
    EXPECT_EQ(array.GetState(), 0);
    EXPECT_FALSE(array.End());
    // Takes the GL error left by the invalid access mode.
    test::TakeGLErrors();
}

TEST_F(DrawArrayDrawing, DrawRangesAndBinding) {
    DrawArray array(0, GL_POINTS, 10, 0x204);
    GLRecorder recorder;
    // Draw takes the first element and a count; a count of 0 draws the rest, 10 - 2 = 8, and no
    // arguments draw all 10.
    array.Draw(2, 0);
    array.Draw(3, 4);
    array.Draw();
    EXPECT_EQ(recorder.Calls("glDrawArrays"), (std::vector<test::GLCall>{Call("glDrawArrays", GL_POINTS, 2, 8),
                                                                          Call("glDrawArrays", GL_POINTS, 3, 4),
                                                                          Call("glDrawArrays", GL_POINTS, 0, 10)}));
    // The vertex and texture-coordinate arrays stay on after drawing; the others are off.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    // A switched-off sub-buffer is left out of the binding.
    array.tex_coord->enabled = false;
    // Bind enables client arrays only for sub-buffers that are switched on.
    array.Bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(DrawArrayDrawing, IndexedDrawReadsTheIndexSubBuffer) {
    // Runs once with memory storage and once with a buffer object.
    for (GLenum usage : {GLenum(0), GLenum(GL_STATIC_DRAW)}) {
        SCOPED_TRACE(usage);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawArray array(usage, GL_QUADS, 8, DrawArrayVertex2f | DrawArrayColor4f | DrawArrayIndex1ui);
        ASSERT_TRUE(array.IsIndexed());
        WriteQuads(array);
        // Only the second quad is named by the indices 4 to 7, at elements 4 to 7.
        const uint32_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        // Memory storage needs the index write between Begin and End, while a buffer object takes
        // it without them.
        if (usage == 0) array.Begin(GL_WRITE_ONLY);
        array.index->WriteRaw(indices, 0, sizeof indices);  // a buffer object takes it while bound
        if (usage == 0) array.End();
        GLRecorder recorder;
        array.Draw(4, 4);
        EXPECT_EQ(recorder.Calls("glDrawArrays").size(), 0u);
        // An indexed array draws through glDrawElements only, and afterwards the index array state
        // is off.
        EXPECT_EQ(recorder.Calls("glDrawElements").size(), 1u);
        EXPECT_EQ(test::ReadCanvasPixel(20, 30), kBlack);
        EXPECT_EQ(test::ReadCanvasPixel(60, 25), kGreen);
        EXPECT_FALSE(glIsEnabled(GL_INDEX_ARRAY));
        EXPECT_TRUE(test::TakeGLErrors().empty());
    }
}

TEST_F(DrawArrayDrawing, ClientArraysOfDoubles) {
    const double vertices[8] = {10, 20, 40, 20, 40, 60, 10, 60};
    const double tex_coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float colors[16] = {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1};
    // 0x2010 gives two-double vertices and texture coordinates, and DrawArrayColor4f adds
    // four-float colours; afterwards every client array state is off again.
    DrawClientArrays(GL_QUADS, vertices, tex_coords, colors, nullptr, 0x2010 | DrawArrayColor4f, 4);
    EXPECT_EQ(test::ReadCanvasPixel(25, 40), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(45, 40), kBlack);
    for (GLenum state : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY})
        EXPECT_FALSE(glIsEnabled(state)) << state;

    GLRecorder recorder;
    // A null vertex pointer makes DrawClientArrays issue no GL call at all.
    DrawClientArrays(GL_QUADS, nullptr, tex_coords, colors, nullptr, 0x2010, 4);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(DrawArrayDrawing, ClientArraysUnderAScissorBoundDrawOnlyShapesThatReachIntoIt) {
    const float tex_coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    struct Case {
        const char* what;
        GLenum primitive;
        float left, top;
        bool drawn;
    };
    // 20 x 20 shapes against a bound from (40, 40) of 20 x 20.
    const Case cases[] = {
        {"a quad left of it", GL_QUADS, 0, 40, false},
        {"a fan below it", GL_TRIANGLE_FAN, 40, 61, false},
        {"a fan whose edge touches it (filtering)", GL_TRIANGLE_FAN, 20, 40, true},
        {"a quad over it", GL_QUADS, 45, 45, true},
        {"lines left of it, which may be drawn wider", GL_LINES, 0, 40, true},
    };
    // The bound is left, top, width, height, so x and y run from 40 to 60. A quad at x 0 to 20
    // lies outside it, and a fan from y 61 lies below it. A fan at x 20 to 40 touches its left
    // edge and is kept. Lines are not culled.
    const int32_t bound[4] = {40, 40, 20, 20};
    BoundScissor(bound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float l = c.left, t = c.top, r = c.left + 20, b = c.top + 20;
        const float vertices[8] = {l, t, r, t, r, b, l, b};
        GLRecorder recorder;
        DrawClientArrays(c.primitive, vertices, tex_coords, nullptr, nullptr, DrawArrayVertex2f | DrawArrayTexCoord2f,
                         4);
        EXPECT_EQ(recorder.Calls("glDrawArrays").size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(recorder.Calls("glEnableClientState").size(), 2u) << "the arrays are set up all the same";
        for (GLenum state : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY})
            EXPECT_FALSE(glIsEnabled(state)) << state;
    }
    BoundScissor(nullptr);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

}  // namespace
}  // namespace qel
