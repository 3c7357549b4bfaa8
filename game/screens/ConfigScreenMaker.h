#pragma once
// The settings screen for whoever opens it (the title screen, the in-game menu), without its
// header. The caller owns the new screen until it hands it to the flow control. Main thread only.

namespace qel {
class FlowObject;
}

namespace avg {

qel::FlowObject* MakeConfigScreen();

}  // namespace avg
