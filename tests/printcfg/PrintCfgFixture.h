#pragma once

#include "tests/support/TempProgramFolder.h"
#include "tests/support/DataFileAccess.h"
#include "slips/PR_PrintCfgEdit1.h"
#include "slips/PR_PrintCfgList.h"
#include "platform/ui/DialogScript.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A program folder with the shipped templates in Print_bak and Print, an administrator logged in, and
// the catalog open on the slips with lines, its list loaded. Message boxes and file dialogs are
// answered by script.
class PrintCfgFixture : public ::testing::Test
{
protected:
    PrintCfgFixture();
    ~PrintCfgFixture() override;

    QString printPath(const QString &name) const;
    QString bakPath(const QString &name) const;
    static QByteArray bytesOf(const QString &path);
    static void writeFile(const QString &path, const QByteArray &bytes);

    // A style row of kind with its template (a copy of the kind's default) in Print.
    void addStyle(int id, const QString &name, int kind, int curno, const QString &printFile);
    // Shows the catalog and waits for its list.
    void openCatalog();
    // Makes the style of name the grid's current row.
    void focusStyle(const QString &name);
    // The style names the grid shows, top to bottom.
    QStringList shownNames() const;

    // While the catalog opens the editor modally, act runs on it once it has loaded; whatever it
    // leaves open afterwards is cancelled.
    void withEditor(const std::function<void()> &open, const std::function<void(TFrm_PR_PrintCfgEdit1 *)> &act);
    // Saves the editor and waits for its save; true when it closed.
    static bool saveEditor(TFrm_PR_PrintCfgEdit1 *editor);

    TempProgramFolder folder;
    DialogScript script;
    std::unique_ptr<TFrm_PR_PrintCfgList> catalog;
};
