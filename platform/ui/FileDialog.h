#pragma once

#include <QFileDialog>

// The program's file dialog: Qt's own widget dialog (never the desktop's, which reads the files it
// lists to guess their types), whose list never opens a file it shows. Icons and type names come
// from the name alone: on Linux closing any descriptor of a file drops every POSIX lock the process
// holds on it, so merely showing the program folder would release the database's locks on its data
// files. GUI thread only.
class FileDialog : public QFileDialog
{
    Q_OBJECT

public:
    FileDialog(QWidget *parent, const QString &caption, const QString &startPath, const QString &filter);

    // Runs the dialog; the chosen file or folder, or an empty text when cancelled.
    QString choose();
};
