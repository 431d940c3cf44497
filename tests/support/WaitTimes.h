#pragma once

// How long a test waits for the state it checks before it counts as a failure. A wait ends as soon
// as the state is reached, so only a fault waits this long; it is set for a busy machine (the
// sanitizer build, the suite run sixteen tests at a time, a build beside it), where a step that takes
// a second alone can take a minute.
inline constexpr int kSettleMs = 180000;
