/*
 * Holds the process-wide state in three kinds, each with its own access rule. Plain globals are
 * filled by InitGlobals and must be settled before other threads read them, since no lock covers
 * them. The atomics can be changed at any time, one by one. Session, settings, company and slip
 * defaults sit behind one mutex and are reached only through the Current and Publish functions,
 * which copy whole structures.
 */
#include "core/session/Globals.h"

#include "core/common/TextHelpers.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

// InitFixedGlobals assigns these numbers again, so a new version or build number has to be entered
// in both places; after start-up the value set there counts.
int VersionSNo = 1;
int DbVersion = 10;
int AppBuildNo = 2023072701;
int AppMajorVersion = 13;
double AppVersion = 13.1;
// The texts stay empty until InitFixedGlobals runs, unlike the numbers above.
QString AppTitle;
QString AppPath;

QString WaitLoadingText;
QString WaitSavingText;
QString WaitDeletingText;
QString WaitGridCfgText;
QString WaitBackupText;
QString NoDataText;
QString NoticeShortText;
QString NoticeLongText;
QString MakerSiteUrl;

QString PayeeListFrom;
QString PayeeListFields;
QString ItemListFrom;
QString ItemListFields;

unsigned HighlightColor1 = 0xFF0000;
unsigned HighlightColor2 = 0x0000FF;
unsigned HighlightColor3 = 0x1A8CFF;
unsigned HighlightColor4 = 0x0057AE;

QString DataConnDefName;
QString GridCfgConnDefName;
QString UpdateCfgConnDefName;

// Atomicity covers one variable at a time: the two copy ids are separate stores and are not
// exchanged as a pair.
std::atomic<bool> LoginOkFlag{false};
std::atomic<bool> LoginFirstShow{true};
std::atomic<bool> UserInfoFirstShow{true};
std::atomic<int> CopySourceMasterId{0};
std::atomic<int> CopySourceDetailId{0};

QString VersionText()
{
    return FormatOneDecimal(AppVersion);
}

QString VersionLabelText()
{
    // With the values set in InitFixedGlobals this gives "V13.1(Build2023072701)[A10-S1]".
    return QStringLiteral("V%1(Build%2)[A%3-S%4]").arg(VersionText()).arg(AppBuildNo).arg(DbVersion).arg(VersionSNo);
}

// Also puts the login flags and copy ids back to their start values, so a repeated call clears
// LoginOkFlag. The published snapshots are left as they are.
void InitFixedGlobals()
{
    VersionSNo = 1;
    DbVersion = 10;
    AppBuildNo = 2023072701;
    AppMajorVersion = 13;
    AppVersion = 13.1;
    LoginOkFlag = false;
    LoginFirstShow = true;
    UserInfoFirstShow = true;
    CopySourceMasterId = 0;
    CopySourceDetailId = 0;
    HighlightColor1 = 0xFF0000;
    HighlightColor2 = 0x0000FF;
    HighlightColor3 = 0x1A8CFF;
    HighlightColor4 = 0x0057AE;

    WaitLoadingText = QStringLiteral("正在加载数据，请稍候......");
    WaitSavingText = QStringLiteral("正在保存数据，请稍候......");
    WaitDeletingText = QStringLiteral("正在删除数据，请稍候......");
    WaitGridCfgText = QStringLiteral("正在配置表格，请稍候......");
    WaitBackupText = QStringLiteral("正在备份数据，请稍候......");
    NoDataText = QStringLiteral("提示：当前没有可显示的数据！");
    NoticeShortText = QStringLiteral("Paylumo 付款单打印系统 版权所有");
    NoticeLongText = QStringLiteral("Paylumo 付款单打印系统 版权所有 2010-2023，保留所有权利。"
                                    "本软件受著作权法保护，未经许可不得复制或传播。");
    MakerSiteUrl = QStringLiteral("https://www.paylumo.example");

    AppTitle = QStringLiteral("Paylumo");
    // The field lists use the aliases a and b defined in the matching From text, so each pair must
    // be changed together. The left join keeps payees without a matching type; their levelcode and
    // by_companytype are then null.
    PayeeListFrom = QStringLiteral("(aa_company a left join aa_companytype b on a.companytypeid=b.companytypeid)");
    PayeeListFields = QStringLiteral("a.*,b.levelcode,b.name as by_companytype");
    ItemListFrom = QStringLiteral("(aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid)");
    ItemListFields = QStringLiteral("a.*,b.levelcode,b.name as by_goodstype");
}

// For the GUID text "G" and version 13.1 the first name is "G_Pool_Clt_DBName_13.1". The GUID and
// version are shared by the three names, and the middle part keeps them apart.
void BuildConnDefNames(const QString &guidText)
{
    const QString version = VersionText();
    DataConnDefName = guidText + QStringLiteral("_Pool_Clt_DBName_") + version;
    GridCfgConnDefName = guidText + QStringLiteral("_Pool_Clt_GridCfg_") + version;
    UpdateCfgConnDefName = guidText + QStringLiteral("_Pool_Clt_UpdateCfg_") + version;
}

void InitGlobals()
{
    // Dates and times are written with the fixed formats of platform/sys/DateTexts.h, so nothing
    // follows the desktop's regional settings; the C locale keeps number parsing stable too.
    QLocale::setDefault(QLocale::c());
    InitFixedGlobals();
    // Comes after InitFixedGlobals because the names contain the version text, which is made from
    // AppVersion.
    BuildConnDefNames(NewGuidText());
}

namespace {
// One mutex guards the four snapshots below. It is not recursive, so code holding it must not call
// a Current or Publish function.
QMutex snapshotMutex;
SessionInfo session;
SystemSettings settings;
CompanyInfo company;
BillDefaults billDefaults;

template <typename T>
T readSnapshot(const T &value)
{
    QMutexLocker lock(&snapshotMutex);
    // The returned copy is made before the lock is released, so a reader cannot get fields from
    // two different publications.
    return value;
}

template <typename T>
void writeSnapshot(T &target, const T &value)
{
    QMutexLocker lock(&snapshotMutex);
    // Replaces the whole structure: to change one field, start from the current copy, or the
    // others fall back to their defaults.
    target = value;
}
} // namespace

SessionInfo CurrentSession() { return readSnapshot(session); }
void PublishSession(const SessionInfo &value) { writeSnapshot(session, value); }
SystemSettings CurrentSettings() { return readSnapshot(settings); }
void PublishSettings(const SystemSettings &value) { writeSnapshot(settings, value); }
CompanyInfo CurrentCompany() { return readSnapshot(company); }
void PublishCompany(const CompanyInfo &value) { writeSnapshot(company, value); }
BillDefaults CurrentBillDefaults() { return readSnapshot(billDefaults); }
void PublishBillDefaults(const BillDefaults &value) { writeSnapshot(billDefaults, value); }
