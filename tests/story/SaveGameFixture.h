#pragma once
// The saved-game tests' fixture: the story unit of GameUnitTest, the system sounds heard, and
// loads of a save into a new unit that becomes the flow's only object. Header-only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/platform/ReplaceFile.h"
#include "game/screens/ScreenSound.h"
#include "game/story/LastSave.h"
#include "game/story/SaveGame.h"
#include "GameUnitFixture.h"

namespace story_test {

inline std::vector<int32_t>& Sounds() {
    static std::vector<int32_t> sounds;
    return sounds;
}

class SaveGameTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        Sounds().clear();
        previous_listener_ = avg::SetSystemSoundListener([](int32_t n) { Sounds().push_back(n); });
    }
    void TearDown() override {
        avg::SetSystemSoundListener(previous_listener_);
        qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
        GameUnitTest::TearDown();
    }

    // Loads the save into a new unit, which becomes the flow's only object when the load works.
    bool Load(const char16_t* name) {
        auto* unit = new ProbeUnit;
        if (!avg::LoadGame(*unit, qel::String(name))) {
            delete unit;
            return false;
        }
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(unit);
        unit_ = nullptr;
        return true;
    }

    std::unique_ptr<qel::TDFNode> ReadTree(const std::string& file) {
        auto root = std::make_unique<qel::TDFNode>();
        EXPECT_TRUE(root->LoadFromFile(UserFile(file).c_str()));
        return root;
    }
    void WriteTree(const std::string& file, const qel::TDFNode& root) {
        ASSERT_TRUE(root.SaveToFile(UserFile(file).c_str()));
    }

    static int Notices(avg::GameUnit* unit) {
        int count = 0;
        for (int32_t i = 0; i < unit->objects.GetObjects().GetCount(); ++i)
            count += dynamic_cast<avg::LastSave*>(unit->objects.GetObjects().GetObject(i)) != nullptr;
        return count;
    }

    int SaveLines(const std::u16string& name) const {
        int count = 0;
        for (const std::u16string& line : log_.Infos())
            count += line.rfind(u"保存存档到<", 0) == 0 && line.find(name + u">") != std::u16string::npos;
        return count;
    }

private:
    avg::SystemSoundListener previous_listener_ = nullptr;
};

}  // namespace story_test
