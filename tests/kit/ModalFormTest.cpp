/*
 * Follows a form registered by name through ShowRegisteredForm: it is made, prepared, shown
 * modally, closed and freed, and the call reports whether it saved. The tests register a factory
 * under one name, let ModalWatcher set the form's SavedFlag property while it is open, and compare
 * the result.
 */
#include "DepartmentDialogs.h"
#include "KitFixture.h"

#include "core/kit/ModalForm.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/ScopedFormFactory.h"

#include <QDialog>
#include <QPointer>

namespace {

const QString FormName = QStringLiteral("TFrm_Test_Modal");

class ModalFormTest : public KitFixture
{
protected:
    // Shows the form registered as FormName through the kit; once it is the modal window it notes
    // the caption prepare gave it, sets SavedFlag to saves and is closed.
    template <class Form>
    ModalResult show(bool saves)
    {
        m_caption.clear();
        // Must be in place before the call below, which returns only after the modal form has
        // closed.
        ModalWatcher<Form> watcher(
            [this, saves](Form *form) {
                m_caption = form->windowTitle();
                form->setProperty("SavedFlag", saves);
            },
            &ModalWatcher<Form>::NoWorkerRuns);
        const ModalResult result = ShowRegisteredForm(FormName, nullptr, [](QWidget *form) {
            form->setWindowTitle(QStringLiteral("改过的标题"));
        });
        EXPECT_TRUE(watcher.answered());
        // The caption was read while the form was open, so prepare had run by then.
        EXPECT_EQ(m_caption, QStringLiteral("改过的标题"));
        return result;
    }

    // Remembers the form in a QPointer, which turns null when the form is destroyed; that is how
    // the tests see it was freed.
    QWidget *make(QWidget *form)
    {
        m_made = form;
        return form;
    }

    QString m_caption;
    QPointer<QWidget> m_made;
};

} // namespace

TEST_F(ModalFormTest, AQDialogAndAListDialogAreShownModallyAndFreedWithWhetherTheySaved)
{
    {
        ScopedFormFactory factory(FormName, [this](QWidget *) { return make(new QDialog); });
        EXPECT_EQ(show<QDialog>(true), ModalResult::Saved);
        EXPECT_TRUE(m_made.isNull());
    }
    ScopedFormFactory factory(FormName, [this](QWidget *) { return make(new DepartmentListDialog(DepartmentGrid)); });
    EXPECT_EQ(show<ListDialog>(false), ModalResult::Closed);
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(m_made.isNull());
}

TEST_F(ModalFormTest, NothingRegisteredOrAFormOfNeitherKindIsNotShown)
{
    EXPECT_EQ(ShowRegisteredForm(FormName, nullptr), ModalResult::NotShown);
    ScopedFormFactory factory(FormName, [this](QWidget *) { return make(new QWidget); });
    // A plain QWidget is made but turned down before prepare is called.
    bool prepared = false;
    EXPECT_EQ(ShowRegisteredForm(FormName, nullptr, [&prepared](QWidget *) { prepared = true; }), ModalResult::NotShown);
    EXPECT_FALSE(prepared);
    EXPECT_TRUE(m_made.isNull()) << "freed unshown";
}
