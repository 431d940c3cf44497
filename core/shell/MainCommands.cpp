/*
 * Holds the command table and answers questions about its rows. BuildCommands lays the rows down
 * through four small builders that fill the common columns, and then sets rarer columns on the row
 * just added. MainCommands builds the table on its first call and hands out the same constant list
 * afterwards, so a pointer from FindMainCommand stays good for the rest of the run. The operator's
 * rights and the registered forms are not part of a row: CommandAllowed and CommandAvailable ask
 * for them at each call.
 */
#include "core/shell/MainCommands.h"

#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"

// These belong to the whole process and hold the last value stored. A row only carries the value
// to store, in slipKind or updateMode, where -1 means leave the variable alone.
std::atomic<int> SlipKind{0};
std::atomic<int> UpdateMode{0};

namespace {

// Each caption serves both as the place of the rows and as the entry in MainRibbonTabs or
// ApplicationMenuCaption, so the two cannot drift apart. The strings are set up during static
// initialisation, so MainCommands must not be called from a static initialiser in another source
// file: the rows could be built before these captions exist, and the table is never rebuilt.
const QString TabBaseData = QStringLiteral("基础数据");
const QString TabBusiness = QStringLiteral("业务");
const QString TabTools = QStringLiteral("工具");
const QString TabWindows = QStringLiteral("窗口");
const QString TabHelp = QStringLiteral("帮助");
const QString AppMenu = QStringLiteral("系统");

// Operation words for the refusal text only. The check itself uses rightCode, so changing a word
// here changes the message and not who may run the command.
const QString Browse = QStringLiteral("浏览");
const QString Add = QStringLiteral("新增");

// Fills the columns that all rows share and leaves the others at the defaults of MainCommand:
// slipKind and updateMode at -1, nothing to run afterwards, no texts. rightCode stays empty too,
// so a row with CommandAccess::Right has to be built with Module instead.
MainCommand Open(const QString &place, int group, const QString &caption, const QString &component,
                 CommandAccess access, CommandKind kind, const QString &registryName, const QString &icon)
{
    MainCommand command;
    command.place = place;
    command.group = group;
    command.caption = caption;
    command.component = component;
    command.access = access;
    command.kind = kind;
    command.registryName = registryName;
    command.icon = icon;
    return command;
}

// Builds a row that is guarded by a right, whatever its kind: dialogs, a service and a tool worker
// go through here as well as module windows. Six QString arguments can be swapped without a
// compile error, so check the order of right, module and operation when adding a row. The module
// word may differ from the caption: 手动备份 is refused as 备份数据.
MainCommand Module(const QString &place, int group, const QString &caption, const QString &component,
                   const QString &right, const QString &module, const QString &operation, CommandKind kind,
                   const QString &registryName, const QString &icon)
{
    MainCommand command = Open(place, group, caption, component, CommandAccess::Right, kind, registryName, icon);
    command.rightCode = right;
    command.refusalModule = module;
    command.refusalOperation = operation;
    return command;
}

// The registry name is left empty because the main window carries out these commands itself;
// CommandAvailable therefore looks nothing up for them.
MainCommand Builtin(const QString &place, int group, const QString &caption, const QString &component,
                    const QString &icon)
{
    return Open(place, group, caption, component, CommandAccess::Everyone, CommandKind::Builtin, QString(), icon);
}

// The service name travels in registryName, and CommandAvailable looks it up among the text
// services. These rows are open to everyone; a worker that needs a right is built with Module and
// sets its own texts, as 压缩数据 does.
MainCommand Tool(const QString &place, int group, const QString &caption, const QString &component,
                 const QString &service, const QString &doneText, const QString &icon)
{
    MainCommand command = Open(place, group, caption, component, CommandAccess::Everyone, CommandKind::ToolWorker,
                               service, icon);
    command.waitText = QStringLiteral("正在刷新，请稍候......");
    command.doneText = doneText;
    command.failText = QStringLiteral("刷新失败！");
    return command;
}

// The order of the rows matters: it is the ribbon order, and a search without a place returns the
// first match. c.last() means the row added just before, so its extra columns must be set before
// the next row is appended; a row inserted in between would take them over.
QList<MainCommand> BuildCommands()
{
    using K = CommandKind;
    using A = CommandAccess;
    QList<MainCommand> c;

    // ---- 基础数据
    c << Module(TabBaseData, 0, QStringLiteral("系统字典"), QStringLiteral("B_B_BaseList"), QStringLiteral("0100102"),
                QStringLiteral("系统字典"), Browse, K::Dialog, QStringLiteral("TFrm_AA_BaseList"),
                QStringLiteral("accessories-text-editor"));
    // The dialog edits the lists that slip defaults may be drawn from, so the defaults are read
    // again once it closes, whether or not anything was saved.
    c.last().after = AfterDialog::LoadDefaultBillValues;
    c << Module(TabBaseData, 1, QStringLiteral("部门目录"), QStringLiteral("B_B_DepartmentList"),
                QStringLiteral("0100202"), QStringLiteral("部门目录"), Browse, K::Dialog,
                QStringLiteral("TFrm_Clt_DepartmentList"), QStringLiteral("system-config-users"));
    c << Module(TabBaseData, 1, QStringLiteral("员工目录"), QStringLiteral("B_B_StaffList"), QStringLiteral("0100302"),
                QStringLiteral("员工目录"), Browse, K::ModuleWindow, QStringLiteral("TFrm_Clt_StaffList"),
                QStringLiteral("system-users"));
    c << Module(TabBaseData, 2, QStringLiteral("收款单位分类"), QStringLiteral("B_B_CustomerType"),
                QStringLiteral("0100402"), QStringLiteral("收款单位分类"), Browse, K::Dialog,
                QStringLiteral("TFrm_Clt_TreeList"), QStringLiteral("folder"));
    // This form class serves two commands, the payee types here and the payment item types further
    // down. The title and the properties are what tell them apart, and TypeKeyField must name the
    // key column of the table in TypeTable.
    c.last().title = QStringLiteral("收款单位分类");
    c.last().properties = {{QStringLiteral("PickMode"), 0},
                           {QStringLiteral("TypeKeyField"), QStringLiteral("companytypeid")},
                           {QStringLiteral("TypeTable"), QStringLiteral("aa_companytype")}};
    c << Module(TabBaseData, 2, QStringLiteral("收款单位目录"), QStringLiteral("B_B_CustomerList"),
                QStringLiteral("0100502"), QStringLiteral("收款单位目录"), Browse, K::ModuleWindow,
                QStringLiteral("TFrm_AA_CompanyList"), QStringLiteral("x-office-address-book"));
    c << Module(TabBaseData, 2, QStringLiteral("导入收款单位"), QStringLiteral("B_B_CustomerInput"),
                QStringLiteral("0100603"), QStringLiteral("导入收款单位"), Add, K::Dialog,
                QStringLiteral("TFrm_AA_InputData1"), QStringLiteral("document-open"));
    // The idle lock counts from the last key, mouse, wheel or touch input, so an import that runs
    // on without any would count as idle time.
    c.last().pausesIdleLock = true;
    // One import form serves three commands and InputKind selects the data: 1 for payees here, 0
    // for payment items, 2 for payment slips.
    c.last().properties = {{QStringLiteral("InputKind"), 1}};
    c << Module(TabBaseData, 3, QStringLiteral("付款项目分类"), QStringLiteral("B_B_GoodsType"),
                QStringLiteral("0100702"), QStringLiteral("付款项目分类"), Browse, K::Dialog,
                QStringLiteral("TFrm_Clt_TreeList"), QStringLiteral("folder-open"));
    c.last().title = QStringLiteral("付款项目分类");
    c.last().properties = {{QStringLiteral("PickMode"), 0},
                           {QStringLiteral("TypeKeyField"), QStringLiteral("goodstypeid")},
                           {QStringLiteral("TypeTable"), QStringLiteral("aa_goodstype")}};
    c << Module(TabBaseData, 3, QStringLiteral("付款项目目录"), QStringLiteral("B_B_GoodsList"),
                QStringLiteral("0100802"), QStringLiteral("付款项目目录"), Browse, K::ModuleWindow,
                QStringLiteral("TFrm_AA_GoodsList"), QStringLiteral("x-office-spreadsheet"));
    c << Module(TabBaseData, 3, QStringLiteral("导入付款项目"), QStringLiteral("B_B_Input_Goods"),
                QStringLiteral("0100903"), QStringLiteral("导入付款项目"), Add, K::Dialog,
                QStringLiteral("TFrm_AA_InputData1"), QStringLiteral("document-open"));
    c.last().pausesIdleLock = true;
    c.last().properties = {{QStringLiteral("InputKind"), 0}};
    c << Module(TabBaseData, 3, QStringLiteral("付款模板"), QStringLiteral("B_B_ChargeModal"), QStringLiteral("0102102"),
                QStringLiteral("付款模板"), Browse, K::Dialog, QStringLiteral("TFrm_AA_ChargeModalList"),
                QStringLiteral("x-office-document"));
    c << Builtin(TabBaseData, 4, QStringLiteral("退出系统"), QStringLiteral("B_B_Close1"),
                 QStringLiteral("system-log-out"));

    // ---- 业务
    const QString slips = QStringLiteral("付款开单");
    // The three slip entry commands share the right 0101002 and the module word 付款开单, so they are
    // granted or refused together. This batch row keeps slipKind at -1 and leaves SlipKind as the
    // last slip command set it.
    c << Module(TabBusiness, 0, QStringLiteral("批量付款开单"), QStringLiteral("B_Y_NewPl"), QStringLiteral("0101002"),
                slips, Browse, K::ModuleWindow, QStringLiteral("TFrm_SS_SaleInfo3"), QStringLiteral("edit-copy"));
    c << Module(TabBusiness, 0, QStringLiteral("有明细付款开单"), QStringLiteral("B_Y_NewYmx"), QStringLiteral("0101002"),
                slips, Browse, K::ModuleWindow, QStringLiteral("TFrm_AA_ModalAdd1"), QStringLiteral("document-new"));
    // Zero is a real value here, not the unset state. This row and the next open the same form
    // class, and only SlipKind tells the factory which variant to build.
    c.last().slipKind = 0;
    c << Module(TabBusiness, 0, QStringLiteral("无明细付款开单"), QStringLiteral("B_Y_NewWmx"), QStringLiteral("0101002"),
                slips, Browse, K::ModuleWindow, QStringLiteral("TFrm_AA_ModalAdd1"), QStringLiteral("text-x-generic"));
    c.last().slipKind = 1;
    c << Module(TabBusiness, 0, QStringLiteral("批量导入付款单"), QStringLiteral("B_Y_Input_Bill"),
                QStringLiteral("0101103"), QStringLiteral("导入付款单"), Add, K::Dialog,
                QStringLiteral("TFrm_AA_InputData1"), QStringLiteral("document-open"));
    c.last().pausesIdleLock = true;
    c.last().properties = {{QStringLiteral("InputKind"), 2}};
    c << Module(TabBusiness, 1, QStringLiteral("单据查询"), QStringLiteral("B_Y_BillCx"), QStringLiteral("0101202"),
                QStringLiteral("单据查询"), Browse, K::ModuleWindow, QStringLiteral("TFrm_SS_SaleQuery1"),
                QStringLiteral("edit-find"));
    c << Module(TabBusiness, 2, QStringLiteral("单据明细统计"), QStringLiteral("B_Y_BillMxTj"), QStringLiteral("0101302"),
                QStringLiteral("单据明细统计"), Browse, K::ModuleWindow, QStringLiteral("TFrm_SS_SaleDetail1"),
                QStringLiteral("x-office-spreadsheet"));
    c << Module(TabBusiness, 2, QStringLiteral("单据汇总统计"), QStringLiteral("B_Y_BillHzTj"), QStringLiteral("0101402"),
                QStringLiteral("单据汇总统计"), Browse, K::ModuleWindow, QStringLiteral("TFrm_SS_SaleTotal1"),
                QStringLiteral("x-office-presentation"));

    // ---- 工具
    c << Open(TabTools, 0, QStringLiteral("我的设置"), QStringLiteral("B_T_Wdsz"), A::Everyone, K::Dialog,
              QStringLiteral("TFrm_Clt_MyCfg"), QStringLiteral("preferences-desktop"));
    c << Module(TabTools, 0, QStringLiteral("打印配置"), QStringLiteral("B_T_Dypz"), QStringLiteral("0101502"),
                QStringLiteral("打印配置"), Browse, K::Dialog, QStringLiteral("TFrm_PR_PrintCfgList"),
                QStringLiteral("printer"));
    c << Open(TabTools, 1, QStringLiteral("备份配置"), QStringLiteral("B_T_Bfpz"), A::Administrator, K::Dialog,
              QStringLiteral("TFrm_Clt_BakCfg"), QStringLiteral("preferences-system"));
    // The backup settings are read again only when the dialog reports a save through SavedFlag;
    // closing it without saving leaves the loaded ones in use.
    c.last().after = AfterDialog::LoadBackupConfigWhenSaved;
    c << Open(TabTools, 1, QStringLiteral("备份日志"), QStringLiteral("B_T_Bfrz"), A::Administrator, K::Dialog,
              QStringLiteral("TFrm_Clt_BakLog"), QStringLiteral("x-office-calendar"));
    c << Module(TabTools, 1, QStringLiteral("手动备份"), QStringLiteral("B_T_Sdbf"), QStringLiteral("0101603"),
                QStringLiteral("备份数据"), Add, K::Service, QStringLiteral("ManualBackup"),
                QStringLiteral("document-save"));
    c << Module(TabTools, 1, QStringLiteral("恢复数据"), QStringLiteral("B_T_Hfsj"), QStringLiteral("0101703"),
                QStringLiteral("数据恢复"), Add, K::Dialog, QStringLiteral("TFrm_Clt_RestoreFile"),
                QStringLiteral("edit-undo"));
    // Built with Module because it needs a right, so the texts that Tool would fill in are set by
    // hand below. doneText stays empty.
    c << Module(TabTools, 1, QStringLiteral("压缩数据"), QStringLiteral("B_T_Yssj"), QStringLiteral("0101803"),
                QStringLiteral("数据压缩"), Add, K::ToolWorker, QStringLiteral("CompactDatabase"),
                QStringLiteral("package-x-generic"));
    c.last().pausesIdleLock = true;
    c.last().waitText = QStringLiteral("正在压缩，请稍候......");
    c.last().failText = QStringLiteral("压缩失败！");
    c << Tool(TabTools, 2, QStringLiteral("刷新主键值"), QStringLiteral("B_T_Sxzjz"), QStringLiteral("RefreshTableKeys"),
              QStringLiteral("刷新成功！"), QStringLiteral("view-refresh"));
    c << Tool(TabTools, 2, QStringLiteral("刷新首拼码"), QStringLiteral("B_T_Sxspm"), QStringLiteral("RefreshNameCodes"),
              QStringLiteral("刷新成功！"), QStringLiteral("view-refresh"));
    // No done text is given, so the row has no message of its own for a service that reports
    // nothing.
    c << Tool(TabTools, 2, QStringLiteral("刷新电脑时间"), QStringLiteral("B_T_Sxdnsj"), QStringLiteral("SetPcClock"),
              QString(), QStringLiteral("appointment-new"));
    c << Builtin(TabTools, 3, QStringLiteral("安装目录"), QStringLiteral("B_T_Azml"), QStringLiteral("folder"));
    c << Builtin(TabTools, 3, QStringLiteral("错误日志"), QStringLiteral("B_T_Cwrz"), QStringLiteral("dialog-warning"));
    c << Builtin(TabTools, 3, QStringLiteral("计算器"), QStringLiteral("B_T_Jsq"), QStringLiteral("accessories-calculator"));

    // ---- 窗口
    c << Builtin(TabWindows, 0, QStringLiteral("层叠"), QStringLiteral("B_C_Cd"), QStringLiteral("window-new"));
    c << Builtin(TabWindows, 0, QStringLiteral("平铺"), QStringLiteral("B_C_Pp"), QStringLiteral("view-fullscreen"));
    c << Builtin(TabWindows, 0, QStringLiteral("排列图标"), QStringLiteral("B_C_Pltb"), QStringLiteral("go-bottom"));
    c << Builtin(TabWindows, 0, QStringLiteral("全部关闭"), QStringLiteral("B_C_Qbgb"), QStringLiteral("process-stop"));
    c << Builtin(TabWindows, 0, QStringLiteral("全部最小化"), QStringLiteral("B_C_Qbzxh"), QStringLiteral("go-down"));

    // ---- 帮助
    c << Open(TabHelp, 0, QStringLiteral("在线升级"), QStringLiteral("B_M_Update"), A::Everyone, K::Dialog,
              QStringLiteral("TFrm_PC_UpdateVer"), QStringLiteral("system-software-update"));
    // Stored in UpdateMode before the dialog is created, which is how the dialog can tell that it
    // was opened from the ribbon.
    c.last().updateMode = 1;
    c << Open(TabHelp, 0, QStringLiteral("升级日志"), QStringLiteral("B_M_Updatelog"), A::Everyone, K::ModuleWindow,
              QStringLiteral("TFrm_Clt_UpdateLog"), QStringLiteral("text-x-generic"));
    c << Builtin(TabHelp, 0, QStringLiteral("使用说明"), QStringLiteral("B_M_Zswj"), QStringLiteral("help-browser"));
    c << Builtin(TabHelp, 1, QStringLiteral("官方网站"), QStringLiteral("B_M_URL"), QStringLiteral("internet-web-browser"));
    c << Builtin(TabHelp, 2, QStringLiteral("关于我们"), QStringLiteral("B_M_About"), QStringLiteral("dialog-information"));

    // ---- the application menu
    c << Open(AppMenu, 0, QStringLiteral("公司信息"), QStringLiteral("B_S_ConCfg"), A::Administrator, K::Dialog,
              QStringLiteral("TFrm_Clt_UserInfo"), QStringLiteral("go-home"));
    c.last().ownedByApplication = true;
    c.last().properties = {{QStringLiteral("Mode"), 1}};
    // A save sets SettingsReloadFlag and starts the loader, so the company data and settings are
    // read and published again without a restart.
    c.last().after = AfterDialog::ReloadWhenSaved;
    c << Open(AppMenu, 1, QStringLiteral("系统设置"), QStringLiteral("B_S_SysSet"), A::Administrator, K::Dialog,
              QStringLiteral("TFrm_Clt_SysCfg"), QStringLiteral("preferences-system"));
    c.last().after = AfterDialog::ReloadWhenSaved;
    c << Open(AppMenu, 1, QStringLiteral("系统日志"), QStringLiteral("B_S_SysLog"), A::Administrator, K::ModuleWindow,
              QStringLiteral("TFrm_Clt_SysLog"), QStringLiteral("text-x-generic"));
    c << Open(AppMenu, 2, QStringLiteral("更改登陆密码"), QStringLiteral("B_S_EditMyPWD"), A::Everyone, K::Dialog,
              QStringLiteral("TFrm_Clt_UserChangePWD"), QStringLiteral("preferences-desktop-keyboard-shortcuts"));
    c << Builtin(AppMenu, 2, QStringLiteral("更换操作员"), QStringLiteral("B_S_ChangeOP"), QStringLiteral("system-users"));
    c << Builtin(AppMenu, 2, QStringLiteral("离开锁定"), QStringLiteral("B_S_Lock"), QStringLiteral("system-lock-screen"));
    // The only row with a shortcut key.
    c.last().shortcut = QKeySequence(Qt::Key_F12);
    // Same caption as the exit row in 基础数据, so the place is needed to tell the two apart.
    c << Builtin(AppMenu, 3, QStringLiteral("退出系统"), QStringLiteral("B_S_Close2"), QStringLiteral("system-log-out"));
    return c;
}

} // namespace

// The local static is built once, on the first call, and C++ makes that safe even if two threads
// arrive together. Callers get a reference to constant data and must not expect later changes.
const QList<MainCommand> &MainCommands()
{
    static const QList<MainCommand> commands = BuildCommands();
    return commands;
}

// Scans in table order with exact comparison, and an empty place matches every place. For example,
// 退出系统 alone gives B_B_Close1, while 退出系统 with 系统 gives B_S_Close2. The pointer refers into the
// static table, so callers must not delete it, and they have to check for nullptr.
const MainCommand *FindMainCommand(const QString &caption, const QString &place)
{
    for (const MainCommand &command : MainCommands()) {
        if (command.caption == caption && (place.isEmpty() || command.place == place))
            return &command;
    }
    return nullptr;
}

// The application menu is left out because it is not a tab. A new tab needs its caption here as
// well as in its rows.
QStringList MainRibbonTabs()
{
    return {TabBaseData, TabBusiness, TabTools, TabWindows, TabHelp};
}

QString ApplicationMenuCaption()
{
    return AppMenu;
}

// Gives the text without checking anything: the caller asks CommandAllowed first. A command open
// to everyone has no refusal and yields an empty string.
QString CommandRefusalText(const MainCommand &command)
{
    switch (command.access) {
    case CommandAccess::Right:
        return RightRefusalText(RefusalPathStaff, command.refusalModule, command.refusalOperation);
    case CommandAccess::Administrator:
        return AdministratorRequiredText();
    case CommandAccess::Everyone:
        break;
    }
    return QString();
}

// The branches must match those of CommandRefusalText, or an operator would be turned away with
// the wrong message or none. Nothing is remembered between calls.
bool CommandAllowed(const MainCommand &command)
{
    switch (command.access) {
    case CommandAccess::Right:
        return HasRight(command.rightCode);
    case CommandAccess::Administrator:
        return IsAdministrator();
    case CommandAccess::Everyone:
        break;
    }
    return true;
}

// The kind decides which registry lookup receives registryName, so a row with the right name but
// the wrong kind can come out as unavailable. The answer says nothing about rights, and it depends
// on what has been registered by the time of the call.
bool CommandAvailable(const MainCommand &command)
{
    switch (command.kind) {
    case CommandKind::ModuleWindow:
    case CommandKind::Dialog:
        return HasFormFactory(command.registryName);
    case CommandKind::Service:
        return HasService(command.registryName);
    case CommandKind::ToolWorker:
        return HasTextService(command.registryName);
    case CommandKind::Builtin:
        break;
    }
    return true;
}
