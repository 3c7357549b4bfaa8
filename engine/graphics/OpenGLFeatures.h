#pragma once
// The optional features of the capability probe as data: per feature the core version, the
// extension paths in order of preference, their log lines and the entry points that must be there.
// Internal to the probe.
#include <cstddef>

#include "engine/graphics/GLLoaderView.h"

namespace qel::caps_detail {

struct EntryList {
    const char* const* names;  // core names
    std::size_t count;
};

// Puts an extension's entry points into the core-named variables.
using CopyEntries = void (*)(GLLoaderView& gl, const EntryList& entries, const char* suffix);

struct ExtensionPath {
    const char* flags[3];  // all must be present; unused ones null
    const char16_t* line;
    const char* suffix;
    CopyEntries copy;
};

struct Feature {
    const char* core_flag;  // null: no core path
    const char16_t* core_line;
    ExtensionPath paths[2];
    const char16_t* none_line;        // null: nothing logged
    const char16_t* incomplete_line;
    EntryList entries;
    bool test_when_missing;  // the completeness test runs even without version or extension
};

// name := name + suffix, for every entry.
void CopyWithSuffix(GLLoaderView& gl, const EntryList& entries, const char* suffix);
void InstallSoftMultiDraw(GLLoaderView& gl);

extern const Feature kMultitexture;
extern const Feature kFogCoord;
extern const Feature kPointParameters;
extern const Feature kVertexBufferObject;
extern const Feature kFramebufferObject;
extern const Feature kVertexShader;
extern const Feature kOcclusionQuery;
extern const Feature kShadingLanguage;
extern const EntryList kMultiDrawEntries;

}  // namespace qel::caps_detail
