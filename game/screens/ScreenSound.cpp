#include "game/screens/ScreenSound.h"

#include "game/story/SoundEffect.h"

namespace avg {
namespace {

SystemSoundListener listener_ = nullptr;

}  // namespace

void PlayScreenSound(int32_t n) {
    if (listener_ != nullptr) listener_(n);
    PlaySystemSound(n, false);
}

SystemSoundListener SetSystemSoundListener(SystemSoundListener listener) {
    SystemSoundListener previous = listener_;
    listener_ = listener;
    return previous;
}

}  // namespace avg
