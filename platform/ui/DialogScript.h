#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class YesNoCancel;

// Test hook for the message functions of MessageBoxes.h. While a DialogScript is alive, no message
// box or file dialog is shown: each one takes the next queued answer (or its default), and its text
// is recorded. Scripts may nest; the innermost one answers. Used on the GUI thread only.
//
// Defaults when nothing fitting is queued: information box OK, Yes/No box No, OK/Cancel and
// Yes/No/Cancel boxes Cancel, file and folder dialogs cancelled (empty path).
// Answers are taken in order. An information box only takes a queued OK (it has nothing else to
// answer); every other box takes the next answer, whatever it is: Yes, OK and a file count as
// accepting, No and Cancel as declining; a file dialog accepted by anything but answerFile()
// returns an empty path.
class DialogScript
{
public:
    enum class Kind { Information, YesNo, OkCancel, SaveFile, OpenFile, Folder, YesNoCancel };

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    void answerYes();
    void answerNo();
    void answerOk();
    void answerCancel();
    void answerFile(const QString &path);

    // Every text shown while the script was alive: message boxes record their text, file dialogs
    // their caption, in the order they came.
    QStringList texts() const;
    QString lastText() const;
    // The kind of every recorded dialog, parallel to texts().
    QList<Kind> kinds() const;
    // Answers queued but not taken yet.
    int pendingAnswers() const;
    // Forgets the recorded texts and the queued answers.
    void clear();

    // The script in force, or nullptr when real dialogs are shown.
    static DialogScript *installed();

    // Called by the message functions: records the text and answers a message box ...
    bool answerMessage(Kind kind, const QString &text);
    // ... or a Yes/No/Cancel box (Yes and OK answer Yes, No answers No, anything else Cancel) ...
    YesNoCancel answerChoice(const QString &text);
    // ... or a file or folder dialog (empty = cancelled).
    QString answerPath(Kind kind, const QString &caption);

private:
    enum class Answer { Yes, No, Ok, Cancel, File };
    struct Queued {
        Answer answer;
        QString path;
    };

    void record(Kind kind, const QString &text);

    DialogScript *m_previous;
    QList<Queued> m_answers;
    QStringList m_texts;
    QList<Kind> m_kinds;
};
