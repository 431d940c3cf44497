/*
 * Keeps three tables that map a name to a callable: one for widget factories, one for plain
 * actions, one for actions that return text. One mutex guards all three. The functions that run an
 * entry copy it out under the lock, release the lock and only then call the copy.
 */
#include "core/shell/ModuleRegistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex registryMutex;

// Built at the first call, so the table exists whatever order static objects are initialized in.
// The lock does not come with the reference: callers hold registryMutex while they use it.
QHash<QString, FormFactory> &formFactories()
{
    static QHash<QString, FormFactory> factories;
    return factories;
}

QHash<QString, std::function<void()>> &services()
{
    static QHash<QString, std::function<void()>> registered;
    return registered;
}
QHash<QString, TextService> &textServices()
{
    static QHash<QString, TextService> registered;
    return registered;
}
} // namespace

void RegisterFormFactory(const QString &className, FormFactory factory)
{
    QMutexLocker lock(&registryMutex);
    // An empty factory takes the class off the registry.
    if (factory)
        formFactories().insert(className, std::move(factory));
    else
        formFactories().remove(className);
}

bool HasFormFactory(const QString &className)
{
    QMutexLocker lock(&registryMutex);
    return formFactories().contains(className);
}

QWidget *CreateRegisteredForm(const QString &className, QWidget *owner)
{
    FormFactory factory;
    {
        // The inner scope releases the lock before the factory runs. QMutex is not recursive, so a
        // factory that used the registry itself would otherwise deadlock.
        QMutexLocker lock(&registryMutex);
        factory = formFactories().value(className);
    }
    return factory ? factory(owner) : nullptr;
}

void RegisterService(const QString &name, std::function<void()> service)
{
    QMutexLocker lock(&registryMutex);
    services().insert(name, std::move(service));
}

bool RunService(const QString &name)
{
    std::function<void()> service;
    {
        QMutexLocker lock(&registryMutex);
        service = services().value(name);
    }
    // An unknown name gives a default-constructed function; calling that would throw
    // std::bad_function_call.
    if (!service)
        return false;
    service();
    return true;
}

bool HasService(const QString &name)
{
    QMutexLocker lock(&registryMutex);
    return services().contains(name);
}

void RegisterTextService(const QString &name, TextService service)
{
    QMutexLocker lock(&registryMutex);
    textServices().insert(name, std::move(service));
}

bool HasTextService(const QString &name)
{
    QMutexLocker lock(&registryMutex);
    return textServices().contains(name);
}

QString RunTextService(const QString &name)
{
    TextService service;
    {
        QMutexLocker lock(&registryMutex);
        service = textServices().value(name);
    }
    return service ? service() : QString();
}
