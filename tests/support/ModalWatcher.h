#pragma once

#include "platform/ui/Worker.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers a modal window of type T while the code under test waits in its exec(): once such a window
// is the active modal one, enabled and the window that takes the keyboard (as a user only types into
// the active window; activation arrives some events after the show, later on a busy machine), and
// ready says so too, answer runs on it, then the window is closed if answer left it open. Answers once, from its creation to its end. A window that loads on
// a worker is ready once NoWorkerRuns (a window shown by a job's own result step never is).
template <class T>
class ModalWatcher
{
public:
    static bool NoWorkerRuns() { return RunningWorkerCount() == 0; }

    explicit ModalWatcher(std::function<void(T *)> answer, std::function<bool()> ready = {})
        : m_answer(std::move(answer))
        , m_ready(std::move(ready))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!window || !window->isEnabled() || QApplication::activeWindow() != window || (m_ready && !m_ready()))
                return;
            m_timer.stop();
            m_answered = true;
            m_answer(window);
            if (window->isVisible())
                window->close();
        });
        m_timer.start(20);
    }

    bool answered() const { return m_answered; }

private:
    std::function<void(T *)> m_answer;
    std::function<bool()> m_ready;
    QTimer m_timer;
    bool m_answered = false;
};
