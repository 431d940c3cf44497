/*
 * Builds the world a slip test starts in and offers the shortcuts the tests share. The constructor
 * fills a temporary program folder with templates, logs in and publishes settings and company
 * data, which the save and print code then reads. StoreSlip goes through the same calculation and
 * save functions as the program, so a stored slip has real totals, capitals and log rows. Scalar
 * reads the results back from the data file.
 */
#include "SlipFixture.h"
#include "tests/support/DataFileAccess.h"

#include "slips/AA_ModalAdd1.h"
#include "slips/SlipFrame.h"
#include "slips/SlipSave.h"
#include "core/data/AmountText.h"
#include "core/start/DefaultTemplates.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/ui/Worker.h"
#include "tests/support/WaitTimes.h"

#include <QDir>
#include <QFile>
#include <QTest>

SlipFixture::SlipFixture()
{
    // Print_bak has to be filled before CopyMissingDefaultTemplates runs, because that function
    // takes the forms for Print from there. Tests can then change or delete forms without touching
    // the resources.
    const QDir source(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak"));
    const QDir target(QDir(folder.path()).filePath(QStringLiteral("Print_bak")));
    QDir().mkpath(target.path());
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), target.filePath(name));
    CopyMissingDefaultTemplates(folder.path());
    LogInAdministrator(folder);
    UseAmountSettings();
    CompanyInfo company;
    company.CompanyName = QStringLiteral("上海浦江实业有限公司");
    company.CompanyPhone = QStringLiteral("021-55556666");
    company.CompanyAddress = QStringLiteral("上海市浦东新区世纪大道1号");
    PublishCompany(company);
}

void SlipFixture::UseAmountSettings(bool allowNegative)
{
    // Starts from the current settings, so fields not named here keep their values.
    SystemSettings settings = CurrentSettings();
    settings.AmountDecimals = 2;
    settings.PriceDecimals = 2;
    settings.QtyDecimals = 2;
    settings.AmountThousandsFlag = 1;
    settings.AmountUnitText = QStringLiteral("¥");
    settings.AllowNegativeAmount = allowNegative;
    settings.EditBillDateFlag = true;
    PublishSettings(settings);
}

qint64 SlipFixture::StoreSlip(const QString &payee, const QList<QPair<QString, double>> &itemsAndPrices, int kind)
{
    SlipSnapshot slip;
    slip.billType = kind;
    slip.billDate = QDate(2024, 5, 6);
    // The save expects one text per column of SlipBoxColumns, so the list gets its full length
    // first and unused boxes stay empty. The first three are payee, bank and account number.
    slip.boxTexts = QStringList(SlipBoxColumns().size(), QString());
    slip.boxTexts[0] = payee;
    slip.boxTexts[1] = QStringLiteral("中国工商银行上海分行");
    slip.boxTexts[2] = QStringLiteral("6222021001023456789");
    slip.lines = db::MemTable();
    for (const char *field : {"tablecode", "name", "goodsmodal", "unit_name", "d_remark", "d_skfs_name"})
        slip.lines.addField(QString::fromUtf8(field));
    for (const char *field : {"qty", "price", "amt"})
        slip.lines.addField(QString::fromUtf8(field), db::FieldType::Float);
    // Runs on each post() and works out amt from qty and price, so the loop never sets amt itself.
    // With qty 1 a price of 1200.5 gives an amount of 1200.5.
    slip.lines.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };
    int n = 0;
    for (const auto &[item, price] : itemsAndPrices) {
        slip.lines.append();
        slip.lines.setFieldValue(QStringLiteral("tablecode"), QStringLiteral("XM%1").arg(++n, 4, 10, QLatin1Char('0')));
        slip.lines.setFieldValue(QStringLiteral("name"), item);
        slip.lines.setFieldValue(QStringLiteral("qty"), 1.0);
        slip.lines.setFieldValue(QStringLiteral("price"), price);
        slip.lines.post();
    }
    // The totals come from the posted lines, and the capitals are made from the total, so this
    // order must stay.
    SumSlipLines(slip.lines, slip.totalQty, slip.totalAmt);
    slip.capitals = AmountToCapitals(slip.totalAmt);
    qint64 id = 0;
    const QString result = SaveSlip(slip, id);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed save the test goes on with whatever id holds, 0 at the start.
    EXPECT_EQ(result, QString());
    return id;
}

QVariant SlipFixture::Scalar(const QString &sql, const QVariantList &params)
{
    // Opens a connection for this one call. Tests also run updates through it and ignore the
    // result.
    db::Connection connection(DataConnDefName);
    return connection.scalar(sql, params);
}

SlipFrame *SlipFixture::OpenNewSlipWindow(int kind, std::vector<std::unique_ptr<QWidget>> &windows)
{
    auto window = std::make_unique<TFrm_AA_ModalAdd1>(kind);
    // The unique_ptr owns the window. If closing deleted it too, it would be destroyed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    SlipFrame *frame = window->Frame();
    EXPECT_TRUE(QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs));
    windows.push_back(std::move(window));
    return frame;
}
