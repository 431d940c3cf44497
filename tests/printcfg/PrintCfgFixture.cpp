/*
 * Builds the program folder in which the print style tests run and drives the catalog and its
 * editor for them. The constructor fills the template folders and logs in; a test then adds rows,
 * opens the catalog and acts through withEditor and saveEditor. Loading and saving run on workers,
 * so the helpers wait for these before anything is read.
 */
#include "PrintCfgFixture.h"

#include "core/start/DefaultTemplates.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/WaitTimes.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

PrintCfgFixture::PrintCfgFixture()
{
    CreateSharedWaitWindow();
    const QDir source(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak"));
    // QFile::copy does not create folders, so the target has to exist first.
    QDir().mkpath(bakPath(QString()));
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), bakPath(name));
    CopyMissingDefaultTemplates(folder.path());
    LogInAdministrator(folder);
}

PrintCfgFixture::~PrintCfgFixture()
{
    // Waits for running jobs before the catalog goes away. The wait count checked afterwards must
    // be back at zero.
    EXPECT_TRUE(workersDone());
    catalog.reset();
    EXPECT_EQ(SharedWaitCount(), 0);
}


QString PrintCfgFixture::printPath(const QString &name) const
{
    return QDir(folder.path()).filePath(QStringLiteral("Print/") + name);
}

QString PrintCfgFixture::bakPath(const QString &name) const
{
    return QDir(folder.path()).filePath(QStringLiteral("Print_bak/") + name);
}

// A file that cannot be opened gives the same empty result as an empty file, so two missing files
// compare as equal.
QByteArray PrintCfgFixture::bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PrintCfgFixture::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure this leaves the helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void PrintCfgFixture::addStyle(int id, const QString &name, int kind, int curno, const QString &printFile)
{
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("insert into pr_printcfg(printcfgid,stylename,DefaultName,MydefineName,remark,"
                                   "PrintFile,curno,flag,defaultstyle) values(?1,?2,?3,'付款单','',?4,?5,?6,0)"),
                    {id, name, kind == 1 ? QStringLiteral("无明细付款单") : QStringLiteral("有明细付款单"), printFile,
                     curno, kind});
    // Raises the stored highest key to at least id, so that a key handed out later does not
    // collide with this row.
    connection.exec(QStringLiteral("update xt_tablekey set maxkey=max(maxkey,?1) where tablename='pr_printcfg'"), {id});
    // An empty printFile names the Print folder itself. The copy then fails and the row stays
    // without a template.
    QFile::copy(bakPath(kind == 1 ? QStringLiteral("Sample_Payment_N.fr3") : QStringLiteral("Sample_Payment_Y.fr3")),
                printPath(printFile));
}

void PrintCfgFixture::openCatalog()
{
    catalog = std::make_unique<TFrm_PR_PrintCfgList>();
    catalog->show();
    ASSERT_TRUE(workersDone());
}

void PrintCfgFixture::focusStyle(const QString &name)
{
    const int row = catalog->FDM_Master1.find(QStringLiteral("stylename"), name);
    ASSERT_GE(row, 0) << name.toStdString();
    catalog->cxGrid1->setCurrentSourceRow(row);
}

QStringList PrintCfgFixture::shownNames() const
{
    QStringList names;
    const grid::DataGrid *grid = catalog->cxGrid1;
    // Goes through the rows in display order and maps them back to source rows, since sorting or
    // filtering can make the two differ.
    for (int row = 0; row < grid->viewRowCount(); ++row)
        names << grid->cellText(grid->sourceRowOfViewRow(row), 0);
    return names;
}

void PrintCfgFixture::withEditor(const std::function<void()> &open,
                                 const std::function<void(TFrm_PR_PrintCfgEdit1 *)> &act)
{
    // The watcher has to exist before open runs, because a modal editor keeps open from returning
    // until it is closed.
    const ModalWatcher<TFrm_PR_PrintCfgEdit1> editor(act, ModalWatcher<TFrm_PR_PrintCfgEdit1>::NoWorkerRuns);
    open();
    // A command that checks a file first opens the editor once that job has ended.
    (void)QTest::qWaitFor([&editor] { return editor.answered(); }, kSettleMs);
    EXPECT_TRUE(editor.answered()) << "the editor did not open";
}

bool PrintCfgFixture::saveEditor(TFrm_PR_PrintCfgEdit1 *editor)
{
    QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(workersDone());
    // Lets events still queued after the job, such as the closing, take effect before visibility
    // is read.
    QTest::qWait(10);
    return !editor->isVisible();
}
