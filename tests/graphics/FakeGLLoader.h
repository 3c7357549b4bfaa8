#pragma once
// A driver made up by a test, seen through the loader view: the flags it offers, its extension
// string, its integer limits and its entry points. Every entry point is "loaded" (a distinct
// non-null value, never called) unless the test lists it as missing or the probe sets it.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/GLLoaderView.h"

namespace qel::test {

class FakeGLLoader : public GLLoaderView {
public:
    std::string vendor = "Fake Vendor";
    std::set<std::string> flags;
    std::set<std::string> extension_string;
    std::set<std::string> missing;
    std::map<GLenum, std::vector<GLint>> integers;
    int errors_taken = 0;

    bool HasFlag(const char* name) const override { return flags.count(name) != 0; }
    bool HasExtensionString(const char* name) const override { return extension_string.count(name) != 0; }
    GLProc GetEntry(const char* name) const override {
        auto set = entries_.find(name);
        if (set != entries_.end()) return set->second;
        return missing.count(name) != 0 ? nullptr : Loaded(name);
    }
    void SetEntry(const char* name, GLProc entry) override { entries_[name] = entry; }
    const char* GetString(GLenum name) const override { return name == GL_VENDOR ? vendor.c_str() : nullptr; }
    // Unknown queries leave the values as they are, as a driver that rejects them does.
    void GetIntegerv(GLenum name, GLint* values) const override {
        auto found = integers.find(name);
        if (found == integers.end()) return;
        for (std::size_t i = 0; i < found->second.size(); ++i) values[i] = found->second[i];
    }
    GLenum GetError() override {
        ++errors_taken;
        return GL_NO_ERROR;
    }

    // The value the driver loaded for name (what the probe copies from).
    GLProc Loaded(const std::string& name) const {
        auto found = ids_.find(name);
        std::uintptr_t id = found != ids_.end() ? found->second : (ids_[name] = 0x1000 + 0x10 * ids_.size());
        return reinterpret_cast<GLProc>(id);
    }

private:
    std::map<std::string, GLProc> entries_;
    mutable std::map<std::string, std::uintptr_t> ids_;
};

}  // namespace qel::test
