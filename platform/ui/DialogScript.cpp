/*
 * Live scripts form a stack linked through m_previous, with current at its top. The answering
 * methods record the dialog first and only then look at the front of the answer queue, so a dialog
 * is recorded even when nothing was queued for it. The stack is plain shared state without a lock,
 * which is why creating, ending and fetching a script assert the GUI thread.
 */
#include "platform/ui/DialogScript.h"

#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QThread>

namespace {
DialogScript *current = nullptr;

void assertGuiThread()
{
    // Without an application object there is no GUI thread to compare with, so the check passes.
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "DialogScript", "dialogs are shown and scripted on the GUI thread only");
}
} // namespace

DialogScript::DialogScript()
    : m_previous(current)
{
    assertGuiThread();
    current = this;
}

DialogScript::~DialogScript()
{
    assertGuiThread();
    // Scripts end in reverse order of creation; unlink this one wherever it sits so a stray order
    // never leaves a dangling pointer installed.
    if (current == this) {
        current = m_previous;
        return;
    }
    // With A, B and C nested and B ending first, C's link moves from B to A and C stays in force.
    for (DialogScript *script = current; script; script = script->m_previous) {
        if (script->m_previous == this) {
            script->m_previous = m_previous;
            return;
        }
    }
}

void DialogScript::answerYes() { m_answers.append({Answer::Yes, QString()}); }
void DialogScript::answerNo() { m_answers.append({Answer::No, QString()}); }
void DialogScript::answerOk() { m_answers.append({Answer::Ok, QString()}); }
void DialogScript::answerCancel() { m_answers.append({Answer::Cancel, QString()}); }
void DialogScript::answerFile(const QString &path) { m_answers.append({Answer::File, path}); }

QStringList DialogScript::texts() const { return m_texts; }

QString DialogScript::lastText() const
{
    return m_texts.isEmpty() ? QString() : m_texts.constLast();
}

QList<DialogScript::Kind> DialogScript::kinds() const { return m_kinds; }

int DialogScript::pendingAnswers() const { return int(m_answers.size()); }

void DialogScript::clear()
{
    m_answers.clear();
    m_texts.clear();
    m_kinds.clear();
}

DialogScript *DialogScript::installed()
{
    assertGuiThread();
    return current;
}

void DialogScript::record(Kind kind, const QString &text)
{
    m_texts.append(text);
    m_kinds.append(kind);
}

bool DialogScript::answerMessage(Kind kind, const QString &text)
{
    assertGuiThread();
    record(kind, text);
    if (kind == Kind::Information) {
        // Any other answer stays at the front: a queued Yes survives a notice and answers the
        // question after it.
        if (!m_answers.isEmpty() && m_answers.constFirst().answer == Answer::Ok)
            m_answers.removeFirst();
        return true;
    }
    if (m_answers.isEmpty())
        return false;
    const Answer answer = m_answers.takeFirst().answer;
    return answer == Answer::Yes || answer == Answer::Ok || answer == Answer::File;
}

YesNoCancel DialogScript::answerChoice(const QString &text)
{
    assertGuiThread();
    record(Kind::YesNoCancel, text);
    if (m_answers.isEmpty())
        return YesNoCancel::Cancel;
    switch (m_answers.takeFirst().answer) {
    case Answer::Yes:
    case Answer::Ok:
        return YesNoCancel::Yes;
    case Answer::No:
        return YesNoCancel::No;
    // A queued file ends up here, although answerMessage() counts it as accepting.
    default:
        return YesNoCancel::Cancel;
    }
}

QString DialogScript::answerPath(Kind kind, const QString &caption)
{
    assertGuiThread();
    record(kind, caption);
    if (m_answers.isEmpty())
        return QString();
    // The answer is used up even when it is not a file, so a queued Yes cancels this dialog and is
    // gone for the next.
    const Queued queued = m_answers.takeFirst();
    return queued.answer == Answer::File ? queued.path : QString();
}
