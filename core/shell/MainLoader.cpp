/*
 * Reads the settings, the company information and the slip defaults from the database and
 * publishes each as one finished object. Every loader works on a local object and makes a single
 * Publish call at the end, so half-applied rows are not published. LoadSystemSettings covers the
 * settings and the company; LoadDefaultBillValues is a separate call. A failed read of the
 * settings or the company leaves the published values as they were.
 */
#include "core/shell/MainLoader.h"

#include "core/common/ErrorLog.h"
#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/MemTable.h"

namespace {

// Ties a stored key to a member of SystemSettings through a member pointer, so a new integer
// setting needs only a row in the table below and no new code.
struct IntegerSetting {
    const char *key;
    int SystemSettings::*field;
    // Used for a value that is no integer; without it such a value falls back to the start value.
    int fallback;
    bool hasFallback;
};

struct FlagSetting {
    const char *key;
    bool SystemSettings::*field;
};

struct TextSetting {
    const char *key;
    QString SystemSettings::*field;
};

// The keys must match cfgkey exactly, including case. With the value "abc", point_qty becomes 2
// without a log entry, while pagesize is logged and returns to its start value.
const IntegerSetting IntegerSettings[] = {
    {"pagesize", &SystemSettings::PageSize, 0, false},
    {"point_qty", &SystemSettings::QtyDecimals, 2, true},
    {"point_price", &SystemSettings::PriceDecimals, 2, true},
    {"point_amt", &SystemSettings::AmountDecimals, 2, true},
    {"comma_qty", &SystemSettings::QtyThousandsFlag, 1, true},
    {"comma_price", &SystemSettings::PriceThousandsFlag, 1, true},
    {"comma_amt", &SystemSettings::AmountThousandsFlag, 1, true},
};

// Stored as integers; any non-zero value switches on.
const FlagSetting FlagSettings[] = {
    {"amtminus", &SystemSettings::AllowNegativeAmount},
    {"printfixed", &SystemSettings::PrintMergedFlag},
    {"repeatprint", &SystemSettings::RepeatPrintFlag},
    {"lower2upper", &SystemSettings::UpperCasePayeeNameFlag},
    {"editbillcode", &SystemSettings::EditBillCodeFlag},
    {"editbilldate", &SystemSettings::EditBillDateFlag},
    {"autosave_billboxdata", &SystemSettings::KeepTypedBoxTextFlag},
    {"input_companyname", &SystemSettings::FreePayeeNameFlag},
    {"sync_customerdata", &SystemSettings::SyncPayeeDataFlag},
};

// Taken over as stored, without trimming; an empty value replaces the current text.
const TextSetting TextSettings[] = {
    {"softname", &SystemSettings::SoftTitle},
    {"amtunit", &SystemSettings::AmountUnitText},
};

// Leaves value untouched on failure, which callers rely on. " 12 " gives 12; empty text, "2.5" and
// numbers beyond the range of int fail.
bool parseInteger(const QString &text, int &value)
{
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    if (ok)
        value = parsed;
    return ok;
}

// A value that is no integer where one belongs: the setting takes its start value, so one bad row
// never keeps the rest of the start-up (idle lock, welcome page, status line) from coming up.
void logBadSetting(const QString &key, const QString &value)
{
    WriteErrorLog(0, -1, 0, QStringLiteral("M_10001"),
                  QStringLiteral("'%1' is not a valid integer value for the setting %2").arg(value, key));
}

// Applies one stored row.
void applySetting(SystemSettings &settings, const QString &key, const QString &value)
{
    // A default-constructed object supplies the start values, which may differ from the current
    // ones held in settings.
    static const SystemSettings start;
    for (const IntegerSetting &setting : IntegerSettings) {
        if (key != QLatin1String(setting.key))
            continue;
        if (parseInteger(value, settings.*setting.field))
            return;
        if (setting.hasFallback) {
            settings.*setting.field = setting.fallback;
            return;
        }
        logBadSetting(key, value);
        settings.*setting.field = start.*setting.field;
        return;
    }
    for (const FlagSetting &setting : FlagSettings) {
        if (key != QLatin1String(setting.key))
            continue;
        // Starting from 0 means that unreadable text switches the flag off, whatever its start
        // value is, after logging it.
        int number = 0;
        if (!parseInteger(value, number))
            logBadSetting(key, value);
        settings.*setting.field = number != 0;
        return;
    }
    // A key found in none of the three tables falls through here and is ignored without a log
    // entry.
    for (const TextSetting &setting : TextSettings) {
        if (key == QLatin1String(setting.key)) {
            settings.*setting.field = value;
            return;
        }
    }
}

void loadCompanyInfo()
{
    db::MemTable FDM_RegUser;
    // The oldest row: the one the company information window edits and the start-up prompt checks.
    if (!LoadTableData(FDM_RegUser, 0, QStringLiteral("xt_userinfo a"), QStringLiteral("*"),
                       QStringLiteral("userinfoid asc"), 1, QString())
             .ok)
        return;
    // Starts blank instead of from the current company, so an empty table publishes empty fields,
    // whereas a failed read above publishes nothing.
    CompanyInfo company;
    if (FDM_RegUser.rowCount() > 0) {
        company.CompanyName = FDM_RegUser.value(0, QStringLiteral("username")).toString();
        company.CompanyLinkman = FDM_RegUser.value(0, QStringLiteral("linkman")).toString();
        company.CompanyPhone = FDM_RegUser.value(0, QStringLiteral("phone")).toString();
        company.CompanyFax = FDM_RegUser.value(0, QStringLiteral("fax")).toString();
        company.CompanyAddress = FDM_RegUser.value(0, QStringLiteral("adr")).toString();
        company.CompanyZip = FDM_RegUser.value(0, QStringLiteral("zip")).toString();
    }
    PublishCompany(company);
}

bool loadNames(db::MemTable &FDM_DefaultData, const QString &from, const QString &condition, const QString &order)
{
    return LoadTableData(FDM_DefaultData, 0, from, QStringLiteral("name"), order, 1, condition).ok;
}

// The one name of the rows, or empty text unless exactly one row came back.
QString soleName(const db::MemTable &rows)
{
    // Several matches count as no answer: with two supervisors flagged, neither is proposed.
    return rows.rowCount() == 1 ? rows.value(0, QStringLiteral("name")).toString() : QString();
}

// Fills defaults step by step and returns at the first failed read.
void fillBillDefaults(BillDefaults &defaults)
{
    // The order of the steps decides what a failure leaves behind. If the accountant read fails,
    // the pay method and supervisor are new, the accountant is blank and the payer keeps its
    // previous value.
    const QString staff = QStringLiteral("aa_staff a");
    const QString byName = QStringLiteral("name asc");
    db::MemTable FDM_DefaultData;

    if (!loadNames(FDM_DefaultData, QStringLiteral("aa_chargetype a"), QStringLiteral("defaultflag=1 and useflag=0"),
                   QStringLiteral("defaultflag asc,name asc")))
        return;
    // Unlike the staff names, the first row is taken even when several are flagged; all rows have
    // defaultflag 1, so the name decides which comes first.
    defaults.DefaultPayMethod =
        FDM_DefaultData.rowCount() > 0 ? FDM_DefaultData.value(0, QStringLiteral("name")).toString() : QString();

    // Cleared before the read, so a failed read leaves this name blank rather than outdated. The
    // accountant is handled the same way.
    defaults.DefaultSupervisor.clear();
    if (!loadNames(FDM_DefaultData, staff, QStringLiteral("zg_flag=1 and useflag=0"), byName))
        return;
    defaults.DefaultSupervisor = soleName(FDM_DefaultData);

    defaults.DefaultAccountant.clear();
    if (!loadNames(FDM_DefaultData, staff, QStringLiteral("kj_flag=1 and useflag=0"), byName))
        return;
    defaults.DefaultAccountant = soleName(FDM_DefaultData);

    // The operator is the payer unless exactly one staff member is flagged; no match, several
    // matches or a failed read all keep the operator's name.
    defaults.DefaultPayer = CurrentSession().OperatorName;
    if (!loadNames(FDM_DefaultData, staff, QStringLiteral("sk_flag=1 and useflag=0"), byName))
        return;
    if (FDM_DefaultData.rowCount() == 1)
        defaults.DefaultPayer = soleName(FDM_DefaultData);
}

} // namespace

void LoadSystemSettings()
{
    db::MemTable FDM_SysSet;
    const TableLoad load = LoadTableData(FDM_SysSet, 0, QStringLiteral("xt_accountset a"),
                                         QStringLiteral("cfgkey,cfgvalues"), QStringLiteral("accountsetid desc"), 1,
                                         QStringLiteral("typeflag=0"));
    if (load.ok) {
        // Starting from the current settings lets a key without a stored row keep its value.
        SystemSettings settings = CurrentSettings();
        // Rows come in descending id order and later ones overwrite earlier ones, so if a key is
        // stored under ids 9 and 4, the row with id 4 wins.
        for (int row = 0; row < FDM_SysSet.rowCount(); ++row) {
            const QString key = FDM_SysSet.value(row, QStringLiteral("cfgkey")).toString();
            const QString value = FDM_SysSet.value(row, QStringLiteral("cfgvalues")).toString();
            applySetting(settings, key, value);
        }
        PublishSettings(settings);
    }
    // Runs even when the settings could not be read, as the two loads do not depend on each other.
    loadCompanyInfo();
}

void LoadDefaultBillValues()
{
    BillDefaults defaults = CurrentBillDefaults();
    try {
        fillBillDefaults(defaults);
    } catch (...) {
        // What was found before the failure is kept; the rest keeps its previous value.
    }
    // Reached after success, an early return and an exception alike, so partial results are
    // published too.
    PublishBillDefaults(defaults);
}
