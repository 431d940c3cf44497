#pragma once

#include <QString>

#include <functional>

class QWidget;

// How a modal form ended.
enum class ModalResult {
    NotShown,  // nothing registered under the name, or a form that is neither a QDialog nor a ListDialog
    Closed,
    Saved,  // its property "SavedFlag" was true when it closed
};

// Creates the form registered as className with owner, lets prepare set it up (its properties and
// caption), shows it modally until it closes (a QDialog through its exec(), a list dialog through
// ListDialog::exec()) and frees it. The operation log and the main window's dialog commands open
// their forms this way, so either kind of window serves them.
ModalResult ShowRegisteredForm(const QString &className, QWidget *owner,
                               const std::function<void(QWidget *form)> &prepare = {});
