#pragma once
// The perspective view of the character effects and the helpers they share. BeginEffectView
// pushes both matrix stacks, sets a 45-degree perspective of the window's aspect (near 10, far
// 10000) and a camera at eye looking at centre with +y up; EndEffectView restores the 2D
// projection of the window size and pops both stacks. Blending of every effect is source alpha
// over one minus source alpha. Main thread, with the context current.
namespace avg {

void BeginEffectView(float eye_x, float eye_y, float eye_z, float centre_x, float centre_y, float centre_z);
void EndEffectView();
void UseEffectBlend();

// True when a mover with this velocity has passed its target: the direction to the target points
// backwards (-1 <= cos < 0). False when either vector is zero.
bool HasPassed3(const float velocity[3], const float target[3], const float position[3]);
bool HasPassed2(const float velocity[2], const float target[2], const float position[2]);

}  // namespace avg
