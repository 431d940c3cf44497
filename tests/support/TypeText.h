#pragma once

#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

// Types text into widget as a user would: ASCII characters as key clicks, every other character
// (Chinese names) as the text an input method commits.
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(widget, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(widget, &commit);
        }
    }
}
