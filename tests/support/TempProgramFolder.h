#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test: fresh data files (copies of a set made once per test
// process), AppPath pointing at it, the three connection definitions registered under new names,
// and a default session, settings, company and slip defaults published. The destructor closes every
// connection and clears AppPath; the folder is removed with the object.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    QString path() const;

    // Publishes a session for the operator: the administrator role or the other role, with the
    // staff key (and department) of the aa_staff row of that name when there is one, else 0.
    void setOperator(const QString &name, bool administrator);

private:
    QTemporaryDir m_dir;
};
