#pragma once

#include <iosfwd>

namespace app {

struct SkirmishResult {
    int n = 0;
    int frames = 0;
    int aliveA = 0;
    int aliveB = 0;
    double wallMs = 0;
};

// The standard skirmish: N fighters a side as scene objects with a component, 600 frames of
// 1/60 s, the nearest opponent by the battle manager's rule.
SkirmishResult RunSkirmish(int n, int frames = 600);
// Prints "rampart n=N frames=600 alive_a=A alive_b=B wall_ms=MS"; returns the exit code.
int RunSkirmishBench(int n, std::ostream& out);

}  // namespace app
