/*
 * Runs a form known only by its registered class name modally, from creation to deletion, and
 * reports how it ended.
 */
#include "core/kit/ModalForm.h"

#include "core/kit/ListDialog.h"
#include "core/shell/ModuleRegistry.h"

#include <QDialog>
#include <QPointer>

ModalResult ShowRegisteredForm(const QString &className, QWidget *owner,
                               const std::function<void(QWidget *form)> &prepare)
{
    QPointer<QWidget> form = CreateRegisteredForm(className, owner);
    auto *dialog = qobject_cast<QDialog *>(form.data());
    auto *list = qobject_cast<ListDialog *>(form.data());
    if (!dialog && !list) {
        delete form.data();
        return ModalResult::NotShown;
    }
    if (prepare)
        prepare(form);
    if (dialog)
        dialog->exec();
    else
        list->exec();
    // A form may free itself when it closes.
    const bool saved = form && form->property("SavedFlag").toBool();
    // The guarded pointer is null when the form has already freed itself, and deleting null does
    // nothing.
    delete form.data();
    return saved ? ModalResult::Saved : ModalResult::Closed;
}
