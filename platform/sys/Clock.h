#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// The one source of time, with its two readings. Everything that stamps, names or compares by time
// asks Now(); everything that measures how long something lasted asks SteadyMs(). A test fixes both
// for the whole process with one FixedClock.

// The current local date and time (or the fixed moment while a FixedClock is alive).
QDateTime Now();
// The date part of Now().
QDate Today();
// Milliseconds on a clock that only runs forward at a steady pace: a change of the date and time
// (by the operator, a time server or the program's own clock refresh) never moves it.
qint64 SteadyMs();

// Fixes both readings for the lifetime of the object; readers on any thread see the fixed values.
// The two move separately, so a test can let time pass on one and correct the date on the other.
// Instances may nest: the destructor brings back what was in force before.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &moment, qint64 steadyMs = 0);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    // Moves the fixed moment (for tests that let time pass or correct the date).
    void set(const QDateTime &moment);
    // Moves the fixed steady reading.
    void setSteadyMs(qint64 ms);

private:
    struct Reading {
        bool active = false;
        QDateTime moment;
        qint64 steadyMs = 0;
    };
    Reading m_previous;
};
