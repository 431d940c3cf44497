#pragma once

#include <QtGlobal>
#include <functional>

// Setting the computer's clock. Needs the right to do so (CAP_SYS_TIME); without it nothing changes.

// Moves the system clock by offsetMs milliseconds (positive: forward). Returns false when the clock
// could not be set.
bool ShiftSystemClock(qint64 offsetMs);

// Tests replace the clock setter with a recorder, so they never touch the real clock; an empty
// function restores the real one.
void SetClockSetter(std::function<bool(qint64 offsetMs)> setter);
