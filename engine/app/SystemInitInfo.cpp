/*
 * Fills in the start-up description's missing screen size and title, and runs the single-instance
 * check. The check names its lock after the game and stores the lock in the description, so it
 * stays held for as long as the description lives.
 */
#include "engine/app/SystemInitInfo.h"

#include "engine/core/LogFrontEnds.h"

namespace qel {

SystemInitInfo::SystemInitInfo() = default;

SystemInitInfo::~SystemInitInfo() = default;

SystemInitInfo::Graphics::Graphics() = default;

SystemInitInfo::Graphics::FontSetup::FontSetup()
    : eng_font(String(u"Tahoma"), 0, 14, true, false), chs_font(String(u"黑体"), 0, 14, false, false) {}

void SystemInitInfo::Complete() {
    // Only a size of exactly 0 x 0 is replaced; a request such as 0 x 800 is kept as given.
    if (graphics.screen_width == 0 && graphics.screen_height == 0) {
        graphics.screen_width = 640;
        graphics.screen_height = 480;
    }
    if (window.title.IsEmpty()) window.title = info.game_name;
}

bool CheckSingleInstance(SystemInitInfo* info) {
    // A null description, or one that allows several copies, passes without making any lock.
    if (info == nullptr || info->multi_instance) return true;
    // An unnamed lock excludes nobody.
    if (info->info.game_name.IsEmpty()) return true;
    if (!info->mutex) info->mutex = std::make_unique<platform::InstanceLock>();
    // A later call after the lock was taken passes again without taking it a second time.
    if (info->mutex->IsHeld()) return true;
    platform::InstanceLock::Result result = info->mutex->Take(info->info.game_name.GetText());
    if (result == platform::InstanceLock::Result::Held) {
        LogError(u"本程序不允许重复启动,请关闭前一个。");
        return false;
    }
    // A lock that cannot be made (no writable folder) refuses nobody, as an unnamed one.
    return true;
}

}  // namespace qel
