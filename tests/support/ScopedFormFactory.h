#pragma once

#include "core/shell/ModuleRegistry.h"

// A form factory registered for one test: the registry is process-wide, so a factory left behind
// would reach the tests that run after it in the same program.
class ScopedFormFactory
{
public:
    ScopedFormFactory(const QString &className, FormFactory factory)
        : m_className(className)
    {
        RegisterFormFactory(className, std::move(factory));
    }
    ~ScopedFormFactory() { RegisterFormFactory(m_className, {}); }
    ScopedFormFactory(const ScopedFormFactory &) = delete;
    ScopedFormFactory &operator=(const ScopedFormFactory &) = delete;

private:
    QString m_className;
};
