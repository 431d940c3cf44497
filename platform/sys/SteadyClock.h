#pragma once

#include <QtGlobal>

// Milliseconds on a clock that only runs forward at a steady pace: a change of the date and time
// (by the operator, a time server or the program's own clock refresh) never moves it. For measuring
// how long something lasted; Now() is for stamping and naming.
qint64 SteadyMs();

// Fixes the steady clock for the lifetime of the object (for tests that let time pass); instances
// may nest, the destructor brings back what was in force before.
class FixedSteadyClock
{
public:
    explicit FixedSteadyClock(qint64 ms);
    ~FixedSteadyClock();
    FixedSteadyClock(const FixedSteadyClock &) = delete;
    FixedSteadyClock &operator=(const FixedSteadyClock &) = delete;

    void set(qint64 ms);

private:
    bool m_hadPrevious;
    qint64 m_previous;
};
