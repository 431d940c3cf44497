/*
 * Checks what the two loaders, LoadSystemSettings and LoadDefaultBillValues, publish from a data
 * file prepared by each test. A test changes rows with the fixture's helpers, often publishes
 * known values first, runs a loader and then reads the published snapshot back. The published
 * values are shared state that a load builds on, so what stood there before can decide the result.
 * Settings and company come from one call, the slip defaults from the other.
 */
#include "LoaderFixture.h"
#include "core/shell/MainLoader.h"
#include "tests/support/ErrorLogText.h"

#include <functional>

namespace {

using LoadSettingsTest = LoaderFixture;
using LoadCompanyTest = LoaderFixture;
using LoadBillDefaultsTest = LoaderFixture;

// One stored row and its effect. The effect is written as a change to a default SystemSettings, so
// an empty function says that the row must leave every described field at its start value.
struct SettingCase {
    const char *key;
    const char *value;
    std::function<void(SystemSettings &)> expect;  // applied to the start values
};

// Describe puts all listed fields into the comparison, so a key that also disturbs a field it does
// not own fails its case as well.
TEST_F(LoadSettingsTest, EachKeyIsParsedAsItsTableSays)
{
    // Text that is no integer does not read the same way for every key: point_amt with "1.5" or
    // "abc" gives 2, and comma_qty with "x" gives 1 although "0" leaves it at its start value.
    // Numbers may have blanks around them, as " 45 " gives 45, while softname keeps its blanks.
    // For the flags any nonzero number counts as set, so printfixed "2" and repeatprint "-1" both
    // give true.
    const SettingCase cases[] = {
        {"pagesize", "50", [](SystemSettings &s) { s.PageSize = 50; }},
        {"pagesize", " 45 ", [](SystemSettings &s) { s.PageSize = 45; }},
        {"softname", "  付款单管理 ", [](SystemSettings &s) { s.SoftTitle = QStringLiteral("  付款单管理 "); }},
        {"amtminus", "1", [](SystemSettings &s) { s.AllowNegativeAmount = true; }},
        {"amtminus", "0", [](SystemSettings &) {}},
        {"amtunit", "元", [](SystemSettings &s) { s.AmountUnitText = QStringLiteral("元"); }},
        {"printfixed", "2", [](SystemSettings &s) { s.PrintMergedFlag = true; }},
        {"repeatprint", "-1", [](SystemSettings &s) { s.RepeatPrintFlag = true; }},
        {"lower2upper", "1", [](SystemSettings &s) { s.UpperCasePayeeNameFlag = true; }},
        {"editbillcode", "1", [](SystemSettings &s) { s.EditBillCodeFlag = true; }},
        {"editbilldate", "1", [](SystemSettings &s) { s.EditBillDateFlag = true; }},
        {"point_qty", "3", [](SystemSettings &s) { s.QtyDecimals = 3; }},
        {"point_qty", "x", [](SystemSettings &s) { s.QtyDecimals = 2; }},
        {"point_price", "4", [](SystemSettings &s) { s.PriceDecimals = 4; }},
        {"point_price", "", [](SystemSettings &s) { s.PriceDecimals = 2; }},
        {"point_amt", "abc", [](SystemSettings &s) { s.AmountDecimals = 2; }},
        {"point_amt", "1.5", [](SystemSettings &s) { s.AmountDecimals = 2; }},
        {"comma_qty", "0", [](SystemSettings &) {}},
        {"comma_qty", "x", [](SystemSettings &s) { s.QtyThousandsFlag = 1; }},
        {"comma_price", "abc", [](SystemSettings &s) { s.PriceThousandsFlag = 1; }},
        {"comma_amt", "5", [](SystemSettings &s) { s.AmountThousandsFlag = 5; }},
        {"autosave_billboxdata", "1", [](SystemSettings &s) { s.KeepTypedBoxTextFlag = true; }},
        {"input_companyname", "1", [](SystemSettings &s) { s.FreePayeeNameFlag = true; }},
        {"sync_customerdata", "1", [](SystemSettings &s) { s.SyncPayeeDataFlag = true; }},
        // keys are compared as stored, and keys without a setting are ignored
        {"PageSize", "99", [](SystemSettings &) {}},
        {"dbver", "abc", [](SystemSettings &) {}},
    };
    for (const SettingCase &c : cases) {
        const QString key = QString::fromUtf8(c.key);
        const QString value = QString::fromUtf8(c.value);
        replaceSettings({{key, value}});
        // Keys without a row keep what was published before, so without this reset each case would
        // inherit the field set by the case before it.
        PublishSettings(SystemSettings());
        EXPECT_NO_THROW(LoadSystemSettings()) << (key + QStringLiteral(" = ") + value).toStdString();
        SystemSettings expected;
        c.expect(expected);
        EXPECT_EQ(Describe(CurrentSettings()), Describe(expected)) << (key + QStringLiteral(" = ") + value).toStdString();
    }
}

// Reads the rows the data file comes with, without touching them first, so a change to the shipped
// settings has to be matched here.
TEST_F(LoadSettingsTest, ShippedSettingsLoad)
{
    LoadSystemSettings();
    const SystemSettings s = CurrentSettings();
    EXPECT_EQ(s.PageSize, 30);
    EXPECT_EQ(s.SoftTitle, QString());
    EXPECT_EQ(s.AmountUnitText, QStringLiteral("¥"));
    EXPECT_TRUE(s.EditBillDateFlag);
    EXPECT_FALSE(s.EditBillCodeFlag);
    EXPECT_EQ(s.AmountDecimals, 2);
    EXPECT_EQ(s.AmountThousandsFlag, 1);
}

// A load overlays the stored rows on the published settings instead of starting afresh. With no
// rows at all the start values remain; with only point_amt stored, the page size 45 and the old
// title survive and the decimals go from 3 to 4.
TEST_F(LoadSettingsTest, AbsentKeysKeepTheValuesPublishedBefore)
{
    replaceSettings({});
    LoadSystemSettings();
    EXPECT_EQ(Describe(CurrentSettings()), Describe(SystemSettings()));

    SystemSettings earlier;
    earlier.PageSize = 45;
    earlier.SoftTitle = QStringLiteral("旧标题");
    earlier.AmountDecimals = 3;
    PublishSettings(earlier);
    replaceSettings({{QStringLiteral("point_amt"), QStringLiteral("4")}});
    LoadSystemSettings();
    // The published copy has served its purpose, so the same object now becomes the expectation:
    // only the stored key differs.
    earlier.AmountDecimals = 4;
    EXPECT_EQ(Describe(CurrentSettings()), Describe(earlier));
}

// replaceSettings numbers the rows 101 and 102, so "20" is the older one. Rows are applied newest
// first and each overwrites the one before: 50 is set, then 20 replaces it.
TEST_F(LoadSettingsTest, AKeyStoredTwiceEndsWithItsOldestRow)
{
    replaceSettings({{QStringLiteral("pagesize"), QStringLiteral("20")}, {QStringLiteral("pagesize"), QStringLiteral("50")}});
    LoadSystemSettings();
    EXPECT_EQ(CurrentSettings().PageSize, 20);
}

// The row has typeflag 1, and only typeflag 0 rows count as settings. If the filter were lost, 77
// could take the place of the shipped 30.
TEST_F(LoadSettingsTest, InternalRowsAreNotSettings)
{
    exec(QStringLiteral("insert into xt_accountset (accountsetid,cfgkey,cfgvalues,typeflag) values (50,'pagesize','77',1)"));
    LoadSystemSettings();
    EXPECT_EQ(CurrentSettings().PageSize, 30);
}

TEST_F(LoadSettingsTest, AValueThatIsNoIntegerIsLoggedAndReadAsItsStartValue)
{
    // Newest first: every row is read, the bad ones as their start values, and the company follows.
    replaceSettings({{QStringLiteral("editbillcode"), QStringLiteral("1")},
                     {QStringLiteral("printfixed"), QString()},
                     {QStringLiteral("amtminus"), QStringLiteral("yes")},
                     {QStringLiteral("pagesize"), QStringLiteral("abc")},
                     {QStringLiteral("softname"), QStringLiteral("新标题")}});
    // These values differ from the start values on purpose. A bad row that was merely skipped
    // would leave 40 and the two true flags in place, whereas the expected result has the start
    // values.
    SystemSettings earlier;
    earlier.PageSize = 40;
    earlier.PrintMergedFlag = true;
    earlier.AllowNegativeAmount = true;
    PublishSettings(earlier);
    // The company is read in the same load after the settings, so the new name arriving shows that
    // three bad rows did not end the load early.
    exec(QStringLiteral("update xt_userinfo set username='新公司'"));

    EXPECT_NO_THROW(LoadSystemSettings());
    SystemSettings expected;
    expected.SoftTitle = QStringLiteral("新标题");
    // editbillcode has the lowest number, 101, and is therefore applied last, after all three bad
    // rows.
    expected.EditBillCodeFlag = true;
    EXPECT_EQ(Describe(CurrentSettings()), Describe(expected));
    EXPECT_EQ(CurrentCompany().CompanyName, QStringLiteral("新公司"));
    // The message code and the key are each looked for anywhere in the log, not necessarily on one
    // line.
    const QString log = ErrorLogText();
    for (const char *key : {"printfixed", "amtminus", "pagesize"})
        EXPECT_TRUE(log.contains(QStringLiteral("M_10001")) && log.contains(QLatin1String(key))) << key;
}

TEST_F(LoadCompanyTest, TheOldestRowGivesTheCompanyFields)
{
    // The row the company information window edits, whatever rows were added after it.
    exec(QStringLiteral("delete from xt_userinfo"));
    // Both rows are complete and differ in every field, so a mix of the two would show up. The row
    // with id 2 must win over id 3.
    exec(QStringLiteral("insert into xt_userinfo (userinfoid,username,linkman,phone,fax,zip,adr) "
                        "values (2,'新公司','张三','010-1','010-2','100000','北京'),"
                        "(3,'后来的公司','李四','020-1','020-2','510000','广州')"));
    LoadSystemSettings();
    const CompanyInfo company = CurrentCompany();
    EXPECT_EQ(company.CompanyName, QStringLiteral("新公司"));
    EXPECT_EQ(company.CompanyLinkman, QStringLiteral("张三"));
    EXPECT_EQ(company.CompanyPhone, QStringLiteral("010-1"));
    EXPECT_EQ(company.CompanyFax, QStringLiteral("010-2"));
    EXPECT_EQ(company.CompanyZip, QStringLiteral("100000"));
    EXPECT_EQ(company.CompanyAddress, QStringLiteral("北京"));
}

// The company is replaced as a whole, unlike the settings: with no row, the name and phone
// published earlier are cleared rather than kept.
TEST_F(LoadCompanyTest, NoRowGivesEmptyCompanyFields)
{
    exec(QStringLiteral("delete from xt_userinfo"));
    CompanyInfo earlier;
    earlier.CompanyName = QStringLiteral("先前的公司");
    earlier.CompanyPhone = QStringLiteral("123");
    PublishCompany(earlier);
    LoadSystemSettings();
    EXPECT_EQ(CurrentCompany().CompanyName, QString());
    EXPECT_EQ(CurrentCompany().CompanyPhone, QString());
}

// No shipped staff member gives a supervisor or accountant, so those stay empty. The payer alone
// has a fallback, the name of the operator logged in by the fixture.
TEST_F(LoadBillDefaultsTest, ShippedDataGiveTheDefaultPaymentAndTheOperatorAsPayer)
{
    LoadDefaultBillValues();
    const BillDefaults defaults = CurrentBillDefaults();
    EXPECT_EQ(defaults.DefaultPayMethod, QStringLiteral("转账"));
    EXPECT_EQ(defaults.DefaultSupervisor, QString());
    EXPECT_EQ(defaults.DefaultAccountant, QString());
    EXPECT_EQ(defaults.DefaultPayer, QStringLiteral("管理员"));
}

// Counts the active holders of each duty. Three supervisors are ambiguous and give none, one
// active accountant is taken although an inactive one exists, and a single cashier takes
// precedence over the operator as payer.
TEST_F(LoadBillDefaultsTest, ADutyFallsToAStaffMemberOnlyWhenExactlyOneActiveMemberHasIt)
{
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})
        addStaff(name, QStringLiteral("zg_flag"));
    addStaff(QStringLiteral("会计"), QStringLiteral("kj_flag"));
    addStaff(QStringLiteral("离职会计"), QStringLiteral("kj_flag"), 1);
    addStaff(QStringLiteral("出纳"), QStringLiteral("sk_flag"));
    BillDefaults earlier;
    // An ambiguous duty must clear the former name, not leave it standing.
    earlier.DefaultSupervisor = QStringLiteral("旧主管");
    PublishBillDefaults(earlier);

    LoadDefaultBillValues();
    BillDefaults defaults = CurrentBillDefaults();
    EXPECT_EQ(defaults.DefaultSupervisor, QString());
    EXPECT_EQ(defaults.DefaultAccountant, QStringLiteral("会计"));
    EXPECT_EQ(defaults.DefaultPayer, QStringLiteral("出纳"));

    // Now the counts turn round: retiring two supervisors leaves exactly one, who is taken, while
    // a second cashier makes that duty ambiguous and the payer falls back to the operator.
    exec(QStringLiteral("update aa_staff set useflag=1 where name in ('乙','丙')"));
    addStaff(QStringLiteral("出纳二"), QStringLiteral("sk_flag"));
    LoadDefaultBillValues();
    defaults = CurrentBillDefaults();
    EXPECT_EQ(defaults.DefaultSupervisor, QStringLiteral("甲"));
    EXPECT_EQ(defaults.DefaultPayer, QStringLiteral("管理员"));
}

TEST_F(LoadBillDefaultsTest, TheDefaultPaymentIsTheFirstActiveDefaultByName)
{
    exec(QStringLiteral("update aa_chargetype set defaultflag=0"));
    LoadDefaultBillValues();
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QString());

    // Five entries are now marked as default. 'A停用' would sort first but is inactive (useflag 1).
    // Of the others 'b卡' comes before 'C卡', which holds only when case is ignored, since a plain
    // byte order puts 'C' ahead of 'b'.
    exec(QStringLiteral("update aa_chargetype set defaultflag=1 where name in ('现金','支票')"));
    exec(QStringLiteral("insert into aa_chargetype (chargetypeid,name,defaultflag,useflag) values (7,'A停用',1,1)"));
    exec(QStringLiteral("insert into aa_chargetype (chargetypeid,name,defaultflag,useflag) values (8,'b卡',1,0)"));
    exec(QStringLiteral("insert into aa_chargetype (chargetypeid,name,defaultflag,useflag) values (9,'C卡',1,0)"));
    LoadDefaultBillValues();
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QStringLiteral("b卡"));
}

// With the staff table renamed, the payment method can still be read but the duties cannot. The
// load must not throw, and it publishes what it has: the new payment method, next to the
// accountant from before.
TEST_F(LoadBillDefaultsTest, AFailedReadKeepsWhatWasFoundBeforeIt)
{
    exec(QStringLiteral("alter table aa_staff rename to aa_staff_gone"));
    BillDefaults earlier;
    earlier.DefaultPayMethod = QStringLiteral("旧方式");
    earlier.DefaultAccountant = QStringLiteral("旧会计");
    PublishBillDefaults(earlier);
    LoadDefaultBillValues();
    const BillDefaults defaults = CurrentBillDefaults();
    EXPECT_EQ(defaults.DefaultPayMethod, QStringLiteral("转账"));
    EXPECT_EQ(defaults.DefaultSupervisor, QString());
    EXPECT_EQ(defaults.DefaultAccountant, QStringLiteral("旧会计"));
}

} // namespace
