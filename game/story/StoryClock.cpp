#include "game/story/StoryClock.h"

#include "engine/core/Clock.h"

namespace avg {

namespace {

int holds = 0;
int users = 0;
// The engine's reading when the current hold began, and the seconds the story stood before it.
double held_at = 0;
double stood = 0;

}  // namespace

double GetStoryTime() { return (holds > 0 ? held_at : qel::GetDoubleTime()) - stood; }

void HoldStoryTime() {
    if (holds++ == 0) held_at = qel::GetDoubleTime();
}

void ReleaseStoryTime() {
    if (holds <= 0) return;
    if (--holds == 0) stood += qel::GetDoubleTime() - held_at;
}

bool IsStoryTimeHeld() { return holds > 0; }

void EnterStoryClock() { ++users; }

void LeaveStoryClock() {
    if (users > 0) --users;
    if (users == 0 && holds == 0) stood = 0;
}

}  // namespace avg
