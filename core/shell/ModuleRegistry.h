#pragma once

#include <QString>
#include <functional>

class QWidget;

// Later subsystems plug their windows and services into the core here, so that the core never
// depends on them: the start-up opens the company-information form, the shut-down runs the exit
// backup, the ribbon and the lookup frames open module windows and editors, all by name.
using FormFactory = std::function<QWidget *(QWidget *owner)>;

void RegisterFormFactory(const QString &className, FormFactory factory);
bool HasFormFactory(const QString &className);
// A new window of the registered class, or nullptr when no subsystem registered it.
QWidget *CreateRegisteredForm(const QString &className, QWidget *owner);

// Named services without arguments (for example "BackupOnExit", "ManualBackup").
void RegisterService(const QString &name, std::function<void()> service);
bool HasService(const QString &name);
// Runs the service when one is registered; returns whether it ran.
bool RunService(const QString &name);

// Named services without arguments that report a result text (empty: done without remark), such as
// the database tools of the main window ("CompactDatabase", "RefreshTableKeys", "RefreshNameCodes",
// "SetPcClock"). They run on a worker.
using TextService = std::function<QString()>;
void RegisterTextService(const QString &name, TextService service);
bool HasTextService(const QString &name);
// The service's result; the empty text when none is registered.
QString RunTextService(const QString &name);
