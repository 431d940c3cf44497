/*
 * Fills the registries with substitutes built from the main window's own command table, so that
 * running a command creates a recorded form or notes a service instead of starting a real
 * subsystem. A factory adds its record when the form is created, and a dialog completes that
 * record when it is shown. The lists are shared by the whole process and emptied for each fixture,
 * while the registration is done once, so the factories read the globals when they are called and
 * keep only names and kinds.
 */
#include "StandInModules.h"

#include "core/shell/FormHelpers.h"
#include "core/shell/Main.h"
#include "core/shell/MainCommands.h"
#include "core/shell/ModuleRegistry.h"

#include <QMenu>
#include <QTimer>

#include <stdexcept>

bool NextDialogSaves = false;

QList<OpenedForm> &OpenedForms()
{
    static QList<OpenedForm> forms;
    return forms;
}

QStringList &ServicesRun()
{
    static QStringList names;
    return names;
}

QStringList NotRegistered()
{
    return {QStringLiteral("TFrm_Clt_UpdateLog"), QStringLiteral("ManualBackup"), QStringLiteral("SetPcClock")};
}

StandInModule::StandInModule(QWidget *owner)
    : QWidget(owner)
{
    SetupModuleWindow(this);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Pop_CopyData"));
    QAction *copy = menu->addAction(QStringLiteral("复制单据"));
    QObject::connect(copy, &QAction::triggered, this, [this] { ++copyClicks; });
}

StandInDialog::StandInDialog(const QString &className, QWidget *owner)
    : QDialog(owner)
    , m_className(className)
{
}

void StandInDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    for (OpenedForm &form : OpenedForms()) {
        // A null title marks a record whose dialog has not been shown yet. This keeps earlier
        // showings of the same class from being overwritten.
        if (form.className != m_className || !form.title.isNull())
            continue;
        for (const QByteArray &name : dynamicPropertyNames())
            form.properties.insert(QString::fromUtf8(name), property(name.constData()));
        form.title = windowTitle();
        form.idleLockRunning = Frm_Main && Frm_Main->lockTimer()->isActive();
    }
    // Set after the properties were copied, so the record holds just what the opener had put on
    // the dialog, and before the dialog closes, so the opener can read it afterwards.
    setProperty("SavedFlag", NextDialogSaves);
    // Accepting is left to the event loop, so the dialog finishes showing before it closes. A
    // modal call therefore returns without anyone answering it.
    QTimer::singleShot(0, this, &QDialog::accept);
}

void RegisterStandInModules()
{
    OpenedForms().clear();
    ServicesRun().clear();
    NextDialogSaves = false;
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (const MainCommand &command : MainCommands()) {
        const QString name = command.registryName;
        if (name.isEmpty() || NotRegistered().contains(name))
            continue;
        switch (command.kind) {
        case CommandKind::ModuleWindow:
        case CommandKind::Dialog: {
            const bool window = command.kind == CommandKind::ModuleWindow;
            RegisterFormFactory(name, [name, window](QWidget *owner) -> QWidget * {
                OpenedForm form;
                form.className = name;
                // The owner is tested first because a null owner would equal a null Frm_Main and
                // be recorded as owned by the main window.
                form.ownedByMain = owner && owner == Frm_Main;
                form.slipKind = SlipKind;
                form.updateMode = UpdateMode;
                OpenedForms() << form;
                if (window)
                    return new StandInModule(owner);
                return new StandInDialog(name, owner);
            });
            break;
        }
        case CommandKind::Service:
            RegisterService(name, [name] { ServicesRun() << name; });
            break;
        case CommandKind::ToolWorker:
            RegisterTextService(name, [name]() -> QString {
                ServicesRun() << name;
                // This one fails on purpose, so that tests can see how an exception thrown in a
                // tool worker is reported.
                if (name == QLatin1String("CompactDatabase"))
                    throw std::runtime_error("disk full");
                if (name == QLatin1String("RefreshNameCodes"))
                    return QStringLiteral("刷新了3行首拼码！");
                return QString();
            });
            break;
        case CommandKind::Builtin:
            break;
        }
    }
}
