#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

// Process-wide values. The constants are fixed by StartProgram (or a test) before any worker starts
// and never change afterwards, so workers read them without a lock. Everything that changes while
// the program runs (session, settings, company data, slip defaults) is published as a snapshot:
// readers get a consistent copy, writers replace the whole snapshot under a lock.

// ---- fixed at start-up --------------------------------------------------------------------------
extern int VersionSNo;          // 1, shown after "-S"
extern int DbVersion;           // 10, schema version this program expects
extern int AppBuildNo;          // 2023072701
extern int AppMajorVersion;     // 13
extern double AppVersion;       // 13.1, always shown through FormatOneDecimal
extern QString AppTitle;        // "Paylumo"
extern QString AppPath;         // folder of the executable, without a trailing separator

extern QString WaitLoadingText;
extern QString WaitSavingText;
extern QString WaitDeletingText;
extern QString WaitGridCfgText;
extern QString WaitBackupText;
extern QString NoDataText;
extern QString NoticeShortText;
extern QString NoticeLongText;
extern QString MakerSiteUrl;

extern QString PayeeListFrom;
extern QString PayeeListFields;
extern QString ItemListFrom;
extern QString ItemListFields;

// Windows colour values (0x00BBGGRR) of highlighted numeric grid cells.
extern unsigned HighlightColor1;
extern unsigned HighlightColor2;
extern unsigned HighlightColor3;
extern unsigned HighlightColor4;

extern QString DataConnDefName;
extern QString GridCfgConnDefName;
extern QString UpdateCfgConnDefName;

// ---- changed while the program runs ------------------------------------------------------------
extern std::atomic<bool> LoginOkFlag;
extern std::atomic<bool> LoginFirstShow;
extern std::atomic<bool> UserInfoFirstShow;
extern std::atomic<int> CopySourceMasterId;
extern std::atomic<int> CopySourceDetailId;

// The version as every text shows it: "13.1".
QString VersionText();
// The version label of the login and the about box: "V13.1(Build2023072701)[A5-S1]", the build,
// the schema version after "A" and the serial after "S".
QString VersionLabelText();

// Sets the fixed values above (all but AppPath and the connection-definition names).
void InitFixedGlobals();
// Date and time formats, one new GUID and the three connection-definition names built from it.
void InitGlobals();
// The three connection-definition names for one GUID text (exposed for tests).
void BuildConnDefNames(const QString &guidText);

// Session of the logged-in operator; written only by a successful login.
struct SessionInfo {
    QString OperatorName;
    QString OperatorRole;       // "管理员权限" or "其他权限"
    QString OperatorRights;     // right codes joined with "-"; empty for an administrator
    int OperatorStaffId = 0;
    QString OperatorDepartment;
    int IdleLockMinutes = 0;
    bool PrintPreviewFlag = false;
    bool PrintAfterSaveFlag = false;
    bool isAdministrator() const { return OperatorRole.contains(QStringLiteral("管理员权限")); }
};
SessionInfo CurrentSession();
void PublishSession(const SessionInfo &session);

// The eighteen switches of xt_accountset (typeflag 0) at their start values.
struct SystemSettings {
    int PageSize = 30;
    QString SoftTitle;
    bool AllowNegativeAmount = false;
    QString AmountUnitText;
    bool PrintMergedFlag = false;
    bool RepeatPrintFlag = false;
    bool UpperCasePayeeNameFlag = false;
    bool EditBillCodeFlag = false;
    bool EditBillDateFlag = false;
    int QtyDecimals = 0;
    int PriceDecimals = 0;
    int AmountDecimals = 0;
    int QtyThousandsFlag = 0;
    int PriceThousandsFlag = 0;
    int AmountThousandsFlag = 0;
    bool KeepTypedBoxTextFlag = false;
    bool FreePayeeNameFlag = false;
    bool SyncPayeeDataFlag = false;
};
SystemSettings CurrentSettings();
void PublishSettings(const SystemSettings &settings);

// Company information of the oldest xt_userinfo row.
struct CompanyInfo {
    QString CompanyName;
    QString CompanyLinkman;
    QString CompanyPhone;
    QString CompanyFax;
    QString CompanyAddress;
    QString CompanyZip;
};
CompanyInfo CurrentCompany();
void PublishCompany(const CompanyInfo &company);

// Values a new slip starts with.
struct BillDefaults {
    QString DefaultPayMethod;
    QString DefaultSupervisor;
    QString DefaultAccountant;
    QString DefaultPayer;
};
BillDefaults CurrentBillDefaults();
void PublishBillDefaults(const BillDefaults &defaults);
