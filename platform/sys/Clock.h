#pragma once

#include <QDate>
#include <QDateTime>

// The one source of the current time. Everything that stamps, names or compares by time asks here,
// so a test can fix the moment for the whole process.

// The current local date and time (or the fixed moment while a FixedClock is alive).
QDateTime Now();
// The date part of Now().
QDate Today();

// Fixes the clock for the lifetime of the object; readers on any thread see the fixed moment.
// Instances may nest: the destructor brings back what was in force before.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &moment);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    // Moves the fixed moment (for tests that let time pass).
    void set(const QDateTime &moment);

private:
    bool m_hadPrevious;
    QDateTime m_previous;
};
