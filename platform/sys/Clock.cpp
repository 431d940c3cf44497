#include "platform/sys/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex clockMutex;
bool fixedActive = false;
QDateTime fixedMoment;
} // namespace

QDateTime Now()
{
    {
        QMutexLocker lock(&clockMutex);
        if (fixedActive)
            return fixedMoment;
    }
    return QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

FixedClock::FixedClock(const QDateTime &moment)
{
    QMutexLocker lock(&clockMutex);
    m_hadPrevious = fixedActive;
    m_previous = fixedMoment;
    fixedActive = true;
    fixedMoment = moment;
}

FixedClock::~FixedClock()
{
    QMutexLocker lock(&clockMutex);
    fixedActive = m_hadPrevious;
    fixedMoment = m_previous;
}

void FixedClock::set(const QDateTime &moment)
{
    QMutexLocker lock(&clockMutex);
    fixedMoment = moment;
}
