#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Windows and services registered under the names the ribbon opens, standing in for the later
// subsystems' modules. Each records how it was created and shown.

struct OpenedForm {
    QString className;
    bool ownedByMain = false;
    int slipKind = -1;
    int updateMode = -1;
    // Filled when a dialog is shown:
    QVariantMap properties;
    QString title;
    bool idleLockRunning = false;
};

// Every form created so far (cleared by RegisterStandInModules).
QList<OpenedForm> &OpenedForms();
// The services run so far by name.
QStringList &ServicesRun();
// Whether the next dialog reports a save.
extern bool NextDialogSaves;

// Registers (once per process) a stand-in for every form and service the command table names,
// except the ones in NotRegistered(); clears the records.
void RegisterStandInModules();
// Names left unregistered, so their commands stay disabled.
QStringList NotRegistered();

// A module window as the kit builds them: sized and wired by SetupModuleWindow; its popup menu
// "Pop_CopyData" holds "复制单据", whose clicks it counts.
class StandInModule : public QWidget
{
public:
    explicit StandInModule(QWidget *owner);
    int copyClicks = 0;
};

// A modal dialog that records its properties when shown and closes at once.
class StandInDialog : public QDialog
{
public:
    StandInDialog(const QString &className, QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_className;
};
