/*
 * Covers saving and deleting staff members below the windows. BuildStaffSaveRequest turns the
 * input, the loaded row and the rights into a request, which some tests inspect as text; SaveStaff
 * runs it for a given StaffGrantor and returns an empty message on success or the reason for
 * refusal. Beyond codes and changed fields, the tests hold the rules on administrators: the last
 * one who can log in stays, operators don't lock themselves out, and nobody grants what they don't
 * have. Save, Row, Rights and Codes join these steps and read the result back.
 */
#include "BaseDataFixture.h"

#include "basedata/StaffRightsGrid.h"
#include "basedata/StaffSave.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "platform/db/MemTable.h"

#include <QJsonArray>

namespace {

// A fixed clock, so that request texts can be compared literally; startdate takes its date part,
// updatetime the whole.
const QString Now = QStringLiteral("2024-05-06 10:11:12");

// The administrator (staffid 1) at work; staff 2 "李四" an administrator too, staff 3 "王五" with two
// rights.
class StaffSaveTest : public BaseDataFixture
{
protected:
    StaffSaveTest()
    {
        // Only staff 2 and 3 are added; the administrator with staffid 1 comes with the fixture.
        exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,phone,birthday,department_name,"
                            "useflag,loginflag,zg_flag,kj_flag,sk_flag,ywy_flag,gly_flag) values"
                            "(2,'YG0002','李四','LS','','1990-02-03','财务部',0,1,0,0,1,0,1),"
                            "(3,'YG0003','王五','WW','139','','销售部',0,1,0,0,1,0,0)"));
        exec(QStringLiteral("insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
                            "(1,3,'0101002'),(2,3,'0101003')"));
        // Rows written by hand bypass the key counter, so it is raised to the highest id used. The
        // next staff member then gets 4; without this the new key could collide with a seeded row.
        exec(QStringLiteral("update xt_tablekey set maxkey=3 where tablename='aa_staff'"));
        exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('xt_authoritydetail',2)"));
    }

    // For staffId 0 no row matches, and the empty table stands for a new staff member.
    static db::MemTable Row(int staffId)
    {
        db::MemTable row;
        LoadTableData(row, 0, QStringLiteral("aa_staff a"), StaffFields, QStringLiteral("staffid"), 1,
                      QStringLiteral("a.staffid=?1"), {staffId});
        return row;
    }

    static db::MemTable Rights(int staffId)
    {
        db::MemTable rows;
        EXPECT_TRUE(StaffRightsGrid::LoadStaffRights(staffId, rows));
        return rows;
    }

    // The inner select sorts before the codes are joined, so the text doesn't depend on the order
    // in which rights were stored. No rights at all give NULL, which reads as an empty text.
    static QString Codes(int staffId)
    {
        return scalar(QStringLiteral("select group_concat(tablecode,'-') from (select tablecode from xt_authoritydetail "
                                     "where staffid=?1 order by tablecode)"),
                      {staffId})
            .toString();
    }

    // Builds the input an untouched editor would hand over. The flags zg_flag, kj_flag and
    // ywy_flag are not copied and keep their default 0, which matches staff 2 and 3 as seeded; a
    // row with one of them set would look changed.
    static StaffInput InputOf(const db::MemTable &row)
    {
        StaffInput input;
        input.name = row.value(0, QStringLiteral("name")).toString();
        input.namecode = row.value(0, QStringLiteral("namecode")).toString();
        input.tablecode = row.value(0, QStringLiteral("tablecode")).toString();
        input.phone = row.value(0, QStringLiteral("phone")).toString();
        input.birthday = row.value(0, QStringLiteral("birthday")).toString();
        input.department_name = row.value(0, QStringLiteral("department_name")).toString();
        input.useflag = row.value(0, QStringLiteral("useflag")).toInt();
        input.loginflag = row.value(0, QStringLiteral("loginflag")).toInt();
        input.sk_flag = row.value(0, QStringLiteral("sk_flag")).toInt();
        input.gly_flag = row.value(0, QStringLiteral("gly_flag")).toInt();
        return input;
    }

    // append opens a new row, setFieldValue fills it and post completes it, in that order.
    static void Grant(db::MemTable &rights, const QString &code)
    {
        rights.append();
        rights.setFieldValue(QStringLiteral("tablecode"), code);
        rights.post();
    }

    // Builds and runs a request in one go. The row to compare with is read afresh on each call, so
    // an earlier save in the same test is taken into account. The tests use modes 0 and 1 with
    // staffId 0 for new staff and 2 for an existing one.
    QString Save(int saveMode, int staffId, const StaffInput &input, const db::MemTable &rights,
                 const StaffGrantor &grantor, qint64 *key = nullptr)
    {
        db::MemTable stored;
        qint64 saved = 0;
        const QString message = SaveStaff(
            BuildStaffSaveRequest(saveMode, staffId, input, Row(staffId), rights, grantor.name, Now), grantor, stored, saved);
        if (key)
            *key = saved;
        return message;
    }

    // The rights text is empty on purpose of the cases below: for an administrator the flag
    // decides, not a list of codes.
    const StaffGrantor administrator{1, QStringLiteral("管理员"), true, QString()};
};

} // namespace

TEST_F(StaffSaveTest, ANewStaffMemberIsStoredWithTheNextCodeAndHisRightsInOneRequest)
{
    StaffInput input;
    input.name = QStringLiteral("赵'六");
    input.department_name = QStringLiteral("财务部");
    input.birthday = QStringLiteral("1985-07-09");
    db::MemTable rights = Rights(0);
    Grant(rights, QStringLiteral("0101002"));
    Grant(rights, QStringLiteral("0101003"));

    const SaveRequest request = BuildStaffSaveRequest(0, 0, input, Row(0), rights, QStringLiteral("管理员"), Now);
    // Columns and values pair up by position. Empty inputs such as phone and the code are left
    // out, while the flags are written even when 0.
    EXPECT_EQ(request.value(QStringLiteral("m_fldname")).toString(),
              QStringLiteral("name,birthday,department_name,useflag,loginflag,zg_flag,kj_flag,sk_flag,ywy_flag,gly_flag,"
                             "startdate,updatetime,updateop"));
    // The quote in the name is doubled for the SQL literal: 赵'六 becomes '赵''六'.
    EXPECT_EQ(request.value(QStringLiteral("m_content")).toString(),
              QStringLiteral("'赵''六','1985-07-09','财务部',0,1,0,0,1,0,0,'2024-05-06','2024-05-06 10:11:12','管理员'"));
    // An empty code box is no code to check: the engine makes one that no row holds.
    EXPECT_EQ(request.value(QStringLiteral("m_checkfld")).toString(), QStringLiteral("staffid<0"));
    EXPECT_EQ(request.value(QStringLiteral("billflag")).toString(), QStringLiteral("201"));
    // Two rights were granted, so two detail rows travel with the staff row.
    EXPECT_EQ(request.value(QStringLiteral("insertcnt0")).toInt(), 2);

    qint64 key = 0;
    ASSERT_EQ(Save(0, 0, input, rights, administrator, &key), QString());
    // The key counter stood at 3, so the new id is 4.
    EXPECT_EQ(key, 4);
    EXPECT_EQ(scalar(QStringLiteral("select tablecode||'|'||name||'|'||ifnull(loginpwd,'null') from aa_staff where staffid=4"))
                  .toString(),
              QStringLiteral("YG0004|赵'六|null"));
    EXPECT_EQ(Codes(4), QStringLiteral("0101002-0101003"));

    // A stored staff member without a code blocks no new one with an empty code box: the code the
    // rule makes is the one checked.
    exec(QStringLiteral("update aa_staff set tablecode='' where staffid=3"));
    input.name = QStringLiteral("钱七");
    ASSERT_EQ(Save(1, 0, input, rights, administrator, &key), QString());
    EXPECT_EQ(scalar(QStringLiteral("select tablecode||'|'||name from aa_staff where staffid=?1"), {key}).toString(),
              QStringLiteral("YG0005|钱七"));
    EXPECT_EQ(Codes(int(key)), QStringLiteral("0101002-0101003"));
}

TEST_F(StaffSaveTest, AnUpdateWritesWhatChangedAndAlwaysTheStamp)
{
    // Read once and used for every request text below, so each one shows the difference from the
    // same stored row.
    const db::MemTable loaded = Row(2);
    StaffInput input = InputOf(loaded);
    const auto content = [&](const StaffInput &changed) {
        return BuildStaffSaveRequest(2, 2, changed, loaded, Rights(2), QStringLiteral("管理员"), Now)
            .value(QStringLiteral("m_content"))
            .toString();
    };
    // Nothing was changed, so only the time and the operator's name are written.
    EXPECT_EQ(content(input), QStringLiteral("updatetime='2024-05-06 10:11:12',updateop='管理员'"));
    StaffInput changed = input;
    changed.birthday.clear();
    changed.phone = QStringLiteral("1'3");
    changed.kj_flag = true;
    // A cleared birthday is written as null rather than as an empty text, and only the three
    // changed fields come before the stamp.
    EXPECT_EQ(content(changed),
              QStringLiteral("phone='1''3',birthday=null,kj_flag=1,updatetime='2024-05-06 10:11:12',updateop='管理员'"));
    changed.tablecode = QStringLiteral("YG0003");
    // The condition looks for the code in either case but leaves out staff 2, so that keeping
    // one's own code is no duplicate.
    EXPECT_EQ(BuildStaffSaveRequest(2, 2, changed, loaded, Rights(2), QString(), Now).value(QStringLiteral("m_checkfld")).toString(),
              SameCodeCondition(QStringLiteral("tablecode"), QStringLiteral("YG0003")) + QStringLiteral(" and staffid<>2"));
    EXPECT_EQ(Save(2, 2, changed, Rights(2), administrator), QStringLiteral("员工编号重复！"));

    // With the own code back, the other changes go through; the refused save before it had written
    // nothing.
    changed.tablecode = QStringLiteral("YG0002");
    ASSERT_EQ(Save(2, 2, changed, Rights(2), administrator), QString());
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(birthday,'null')||'|'||phone||'|'||kj_flag||'|'||updatetime "
                                    "from aa_staff where staffid=2"))
                  .toString(),
              QStringLiteral("null|1'3|1|2024-05-06 10:11:12"));
}

TEST_F(StaffSaveTest, TheLastAdministratorAndTheOperatorHimselfStayUsable)
{
    // With 李四 stopped, the administrator at work is the last one in service who may log in.
    exec(QStringLiteral("update aa_staff set useflag=1 where staffid=2"));
    StaffInput self = InputOf(Row(1));
    self.gly_flag = false;
    EXPECT_EQ(Save(2, 1, self, Rights(1), administrator), OwnAdministratorText);
    self.gly_flag = true;
    self.loginflag = false;
    EXPECT_EQ(Save(2, 1, self, Rights(1), administrator), OwnLoginText);
    self.loginflag = true;
    // Stopping oneself has the same effect as losing the login, and gives the same refusal.
    self.useflag = true;
    EXPECT_EQ(Save(2, 1, self, Rights(1), administrator), OwnLoginText);
    // Still administrator, may log in, not stopped: none of the three refused saves left a trace.
    EXPECT_EQ(scalar(QStringLiteral("select gly_flag||loginflag||useflag from aa_staff where staffid=1")).toString(),
              QStringLiteral("110"));

    // Another administrator demoting the last one: refused, and his rights change is undone too.
    const StaffGrantor other{2, QStringLiteral("李四"), true, QString()};
    // A right is added along with the demotion to show that the refusal covers the whole save:
    // Codes(1) stays empty afterwards.
    db::MemTable rights = Rights(1);
    Grant(rights, QStringLiteral("0100102"));
    StaffInput last = InputOf(Row(1));
    last.gly_flag = false;
    EXPECT_EQ(Save(2, 1, last, rights, other), LastAdministratorText);
    EXPECT_EQ(scalar(QStringLiteral("select gly_flag from aa_staff where staffid=1")).toInt(), 1);
    EXPECT_EQ(Codes(1), QString());

    // Once 李四 is back in service, demoting the other administrator is fine.
    exec(QStringLiteral("update aa_staff set useflag=0 where staffid=2"));
    EXPECT_EQ(Save(2, 1, last, rights, other), QString());
    EXPECT_EQ(Codes(1), QStringLiteral("0100102"));
}

TEST_F(StaffSaveTest, OneWhoIsNoAdministratorGrantsNeitherTheFlagNorRightsHeLacks)
{
    // What may be granted is judged by this list. It includes 0100304, which is not among the
    // rights stored for staff 3.
    const StaffGrantor clerk{3, QStringLiteral("王五"), false, QStringLiteral("0101002-0101003-0100304")};
    db::MemTable rights = Rights(0);
    struct Case {
        // Before and after are the administrator flag as stored and as it would be saved. Only the
        // step from false to true is a grant, so keeping a flag already set passes.
        bool before;
        bool after;
        QString code;
        QString expected;
    };
    const Case cases[] = {
        {false, false, QStringLiteral("0101002"), QString()},
        {true, true, QString(), QString()},
        {false, true, QString(), GrantAdministratorText},
        {false, false, QStringLiteral("0100305"), GrantRightText},
    };
    for (const Case &c : cases) {
        // Each case works on its own copy, so a code granted in one doesn't count in the next.
        db::MemTable granted = rights;
        if (!c.code.isEmpty())
            Grant(granted, c.code);
        EXPECT_EQ(CheckStaffGrant(clerk, c.before, c.after, granted), c.expected) << c.code.toStdString();
        EXPECT_EQ(CheckStaffGrant(administrator, c.before, c.after, granted), QString());
    }
}

TEST_F(StaffSaveTest, DeletingAStaffMemberTakesHisRightsButNeverTheOperatorOrTheLastAdministrator)
{
    // Staff 3 is neither the operator nor an administrator, so the delete goes through and takes
    // both his detail rows along.
    EXPECT_EQ(DeleteStaff(3, administrator), QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_staff where staffid=3")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_authoritydetail where staffid=3")).toInt(), 0);

    EXPECT_EQ(DeleteStaff(1, administrator), DeleteSelfText);
    const StaffGrantor other{2, QStringLiteral("李四"), true, QString()};
    // An administrator who may not log in doesn't count as one left in charge, so staff 1 becomes
    // the last.
    exec(QStringLiteral("update aa_staff set loginflag=0 where staffid=2"));
    EXPECT_EQ(DeleteStaff(1, other), DeleteLastAdministratorText);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_staff where staffid=1")).toInt(), 1);
}
