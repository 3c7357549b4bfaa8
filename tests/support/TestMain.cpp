// The main of every test program. A program holds the tests of a whole folder (or of the files of
// a folder that need the same fixtures); "--kestrin_source=NAME_test.cpp" runs only the tests
// written in that file, so that each file's tests still run in a process of their own, as CTest
// starts them. Without it the program runs all of its tests. A --gtest_filter given beside it
// picks among that file's tests. With KESTRIN_OWN_X_SERVER set, the program runs on an X server of
// its own (tests whose windows must have the focus, or whose pixels are read back from the server,
// run beside the others that way).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/OwnXServer.h"

namespace {

// GoogleTest's filter patterns: '*' any run of characters, '?' any one character.
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(pattern.substr(1), name.substr(skip))) return true;
        }
        return false;
    }
    if (name.empty()) return false;
    return (pattern[0] == '?' || pattern[0] == name[0]) && Matches(pattern.substr(1), name.substr(1));
}

bool MatchesAny(std::string_view patterns, std::string_view name) {
    while (true) {
        const std::size_t colon = patterns.find(':');
        if (Matches(patterns.substr(0, colon), name)) return true;
        if (colon == std::string_view::npos) return false;
        patterns.remove_prefix(colon + 1);
    }
}

// Whether a filter of the form "POSITIVE[-NEGATIVE]" lets the test through.
bool Passes(std::string_view filter, std::string_view name) {
    const std::size_t dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    if (positive.empty()) positive = "*";
    if (!MatchesAny(positive, name)) return false;
    return dash == std::string_view::npos || !MatchesAny(filter.substr(dash + 1), name);
}

std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kFlag = "--kestrin_source=";
    std::string source;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with(kFlag)) {
            source = argv[i] + kFlag.size();
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    testing::InitGoogleTest(&argc, argv);
    if (!source.empty()) {
        const std::string given = GTEST_FLAG_GET(filter);
        std::string filter;
        bool any = false;
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const testing::TestInfo& info = *suite.GetTestInfo(j);
                if (FileName(info.file()) != source) continue;
                any = true;
                const std::string name = std::string(suite.name()) + "." + info.name();
                if (!Passes(given, name)) continue;
                if (!filter.empty()) filter += ':';
                filter += name;
            }
        }
        if (!any) {
            std::fprintf(stderr, "%s: no tests are written in %s\n", argv[0], source.c_str());
            return 1;
        }
        // None of the file's tests passes the filter given: a pattern that matches no test.
        GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    }
    std::unique_ptr<kestrin_test::OwnXServer> server;
    if (std::getenv("KESTRIN_OWN_X_SERVER") != nullptr) {
        server = std::make_unique<kestrin_test::OwnXServer>(true);
        if (server->Display().empty()) {
            std::fprintf(stderr, "%s: the X server of its own (Xvfb) did not start\n", argv[0]);
            return 1;
        }
        setenv("DISPLAY", server->Display().c_str(), 1);
    }
    return RUN_ALL_TESTS();
}
