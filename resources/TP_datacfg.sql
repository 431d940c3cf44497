-- Schema and shipped rows of the main data file: every business and system table.
-- Keys come from the counters of xt_tablekey (except aa_stafflvcfg, numbered by the database), so
-- every seeded table gets its counter at the end of this script. Dates are ISO texts
-- ('yyyy-mm-dd', date-times 'yyyy-mm-dd hh:mm:ss'); yes/no values are 0 and 1. Codes and names
-- compare without regard to case, as the lists and the duplicate checks expect.

-- ---- base data ----------------------------------------------------------------------------------

-- Payees (收款单位).
create table aa_company (
    companyid integer primary key,
    tablecode text collate nocase,
    name text collate nocase,
    namecode text collate nocase,
    phone text,
    linkman text collate nocase,
    companytypeid integer default 0,
    wxcode text,
    qq text,
    zip text,
    adr text,
    bank_name text collate nocase,
    bank_no text collate nocase,
    tax_no text collate nocase,
    url text,
    e_mail text,
    remark text,
    useflag integer default 0,
    startdate date,
    updatetime datetime,
    updateop text collate nocase,
    codeclash integer default 0
);
-- Codes are unique. codeclash is 0 except on a payee whose code an older file already shared with
-- an earlier payee when the index came: there it holds the payee's own key, so that such a file
-- keeps working while every payee added or recoded since has a code of its own.
create unique index aa_company_tablecode_unique on aa_company(tablecode, codeclash);
create index aa_company_name on aa_company(name);
-- A code in plain form (full-width forms as ASCII, the ideographic space as a blank, zero-width
-- characters left out, blanks around it trimmed, ASCII letters in lower case) and its length, on
-- the four tables whose codes are checked and numbered: each such check is one seek here. The
-- expression is the program's own (PlainCodeSql), to the character, so that its queries find it.
create index aa_company_tablecode_plain on aa_company(length(lower(trim(translate(tablecode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288)))), lower(trim(translate(tablecode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288))));

-- Category tree of the payees; levelcode is the path, two characters per level.
create table aa_companytype (
    companytypeid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    parentid integer,
    tablecode text collate nocase,
    levelcode text collate nocase,
    codeclash integer default 0
);
-- Level codes are unique (codeclash as in aa_company).
create unique index aa_companytype_levelcode_unique on aa_companytype(levelcode, codeclash);

-- Payment items (付款项目).
create table aa_goods (
    goodsid integer primary key,
    tablecode text collate nocase,
    name text collate nocase,
    namecode text collate nocase,
    goodsmodal text collate nocase,
    goodstypeid integer default 0,
    unit_name text collate nocase,
    price real,
    suserdef1 text,
    suserdef2 text,
    suserdef3 text,
    suserdef4 text,
    suserdef5 text,
    suserdef6 text,
    remark text,
    useflag integer default 0,
    startdate date,
    updatetime datetime,
    updateop text collate nocase,
    picfile text
);
create index aa_goods_tablecode on aa_goods(tablecode);
create index aa_goods_name on aa_goods(name);
create index aa_goods_tablecode_plain on aa_goods(length(lower(trim(translate(tablecode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288)))), lower(trim(translate(tablecode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288))));

-- Category tree of the payment items, laid out like the payee categories.
create table aa_goodstype (
    goodstypeid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    parentid integer,
    tablecode text collate nocase,
    levelcode text collate nocase,
    codeclash integer default 0
);
-- Level codes are unique (codeclash as in aa_company).
create unique index aa_goodstype_levelcode_unique on aa_goodstype(levelcode, codeclash);

-- Units of measure of the system dictionary.
create table aa_unit (
    unitid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    defaultflag integer default 0,
    useflag integer default 0
);

-- Payment ways of the system dictionary; the active one marked default opens every new slip.
create table aa_chargetype (
    chargetypeid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    defaultflag integer default 0,
    useflag integer default 0
);

-- Names of the payment templates; their lines live in aa_chargemodaldetail.
create table aa_chargemodal (
    chargemodalid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    defaultflag integer default 0,
    useflag integer default 0
);

-- Lines of a payment template, copied by value into new slips.
create table aa_chargemodaldetail (
    chargemodaldetailid integer primary key,
    chargemodalid integer,
    tablecode text collate nocase,
    name text collate nocase,
    goodsmodal text collate nocase,
    unit_name text collate nocase,
    qty real,
    price real,
    amt real,
    d_remark text,
    d_skfs_name text collate nocase,
    suserdef1 text,
    suserdef2 text,
    suserdef3 text,
    suserdef4 text,
    suserdef5 text,
    suserdef6 text
);
create index aa_chargemodaldetail_chargemodalid on aa_chargemodaldetail(chargemodalid);

-- Remarks of the system dictionary: typeflag 0 slip remarks, 1 line remarks.
create table aa_remark (
    remarkid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    typeflag integer default 0,
    defaultflag integer default 0,
    useflag integer default 0
);

-- Departments; billmark is the prefix of department-limited bill numbers.
create table aa_department (
    departmentid integer primary key,
    name text collate nocase,
    namecode text collate nocase,
    controller text collate nocase,
    billmark text collate nocase,
    remark text,
    useflag integer default 0
);

-- Staff and operators: login, role flags, and each operator's own settings (NULL until set).
create table aa_staff (
    staffid integer primary key,
    tablecode text collate nocase,
    name text collate nocase,
    namecode text collate nocase,
    phone text,
    birthday date,
    sex text,
    place text,
    education text,
    professional text,
    school text,
    job text,
    department_name text collate nocase,
    entrydate date,
    leavedate date,
    idcard text,
    zip text,
    adr text,
    wxcode text,
    e_mail text,
    qq text,
    remark text,
    useflag integer default 0,
    loginflag integer default 0,
    zg_flag integer default 0,
    kj_flag integer default 0,
    sk_flag integer default 0,
    ywy_flag integer default 0,
    gly_flag integer default 0,
    startdate date,
    updatetime datetime,
    updateop text collate nocase,
    loginpwd text,
    idlemin integer,
    printpreview integer,
    defaultprint integer
);
create index aa_staff_name on aa_staff(name);
create index aa_staff_tablecode_plain on aa_staff(length(lower(trim(translate(tablecode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288)))), lower(trim(translate(tablecode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288))));

-- An operator's own grid and label layouts: full copies of xt_gridcfg rows with the operator's key.
create table aa_stafflvcfg (
    stafflvcfgid integer primary key autoincrement,
    staffid integer,
    gridname text collate nocase,
    s_truecolname text collate nocase,
    s_bycolname text collate nocase,
    d_colcaption text,
    m_colcaption text,
    d_colwidth integer,
    m_colwidth integer,
    d_colno integer,
    m_colno integer,
    d_showflag boolean default 1,
    m_showflag boolean default 1,
    d_colproperties integer default 0,
    d_readonly boolean default 0,
    d_decimalplaces integer default 0,
    d_coldisplayformat text default '',
    d_popupcontrolflag integer default 0,
    d_footer boolean default 0,
    d_totalfooterkind integer default 0,
    d_totalfooterposition integer default 0,
    d_groupfooter boolean default 0,
    d_groupfooterkind integer default 0,
    d_groupfooterposition integer default 0,
    b_colcaption text,
    e_colcaption text
);
create index aa_stafflvcfg_staff_grid on aa_stafflvcfg(staffid, gridname);

-- ---- payment slips ------------------------------------------------------------------------------

-- Slip headers: billtype 0 with detail lines, 1 without; billstate 0 normal, 2 voided. The total is
-- kept as a number, in Chinese capitals (cnamt) and as one text per digit box (f1 fen ... qy1).
create table ss_sale (
    saleid integer primary key,
    billcode text collate nocase,
    billdate date,
    billtype integer default 0,
    billstate integer default 0,
    billsource integer default 0,
    op_name text collate nocase,
    kh_name text collate nocase,
    bank_name text collate nocase,
    bank_no text collate nocase,
    tax_no text collate nocase,
    zg_name text collate nocase,
    kj_name text collate nocase,
    skr_name text collate nocase,
    ywy_name text collate nocase,
    department_name text collate nocase,
    skfs_name text collate nocase,
    m_remark text,
    totalqty real,
    totalamt real,
    cnamt text,
    zf_name text collate nocase,
    zfdate datetime,
    printqty integer default 0,
    f1 text,
    j1 text,
    y1 text,
    s1 text,
    b1 text,
    q1 text,
    w1 text,
    sw1 text,
    bw1 text,
    qw1 text,
    yy1 text,
    sy1 text,
    by1 text,
    qy1 text
);
create index ss_sale_billdate_billstate on ss_sale(billdate, billstate);
create index ss_sale_billcode on ss_sale(billcode);
create index ss_sale_kh_name on ss_sale(kh_name);
-- The narrowest index of the slips, which counting every slip reads.
create index ss_sale_billtype on ss_sale(billtype);
-- The next code of a numbering rule: the largest code of a prefix, one seek per code length.
create index ss_sale_billcode_plain on ss_sale(length(lower(trim(translate(billcode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288)))), lower(trim(translate(billcode,char(12288,65281,65282,65283,65284,65285,65286,65287,65288,65289,65290,65291,65292,65293,65294,65295,65296,65297,65298,65299,65300,65301,65302,65303,65304,65305,65306,65307,65308,65309,65310,65311,65312,65313,65314,65315,65316,65317,65318,65319,65320,65321,65322,65323,65324,65325,65326,65327,65328,65329,65330,65331,65332,65333,65334,65335,65336,65337,65338,65339,65340,65341,65342,65343,65344,65345,65346,65347,65348,65349,65350,65351,65352,65353,65354,65355,65356,65357,65358,65359,65360,65361,65362,65363,65364,65365,65366,65367,65368,65369,65370,65371,65372,65373,65374,8203,8204,8205,8288,65279),char(32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126)),char(9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288))));

-- Slip lines: the payment item by value (code, name, model, unit, price, user fields),
-- quantity, amount and the amount's digit boxes.
create table ss_saledetail (
    saledetailid integer primary key,
    saleid integer,
    goodsid integer,
    unitid integer,
    tablecode text collate nocase,
    name text collate nocase,
    goodsmodal text collate nocase,
    unit_name text collate nocase,
    qty real,
    price real,
    amt real,
    d_remark text,
    d_skfs_name text collate nocase,
    suserdef1 text,
    suserdef2 text,
    suserdef3 text,
    suserdef4 text,
    suserdef5 text,
    suserdef6 text,
    f1 text,
    j1 text,
    y1 text,
    s1 text,
    b1 text,
    q1 text,
    w1 text,
    sw1 text,
    bw1 text,
    qw1 text,
    yy1 text,
    sy1 text,
    by1 text,
    qy1 text
);
create index ss_saledetail_saleid on ss_saledetail(saleid);
create index ss_saledetail_tablecode on ss_saledetail(tablecode);

-- The sums of the lines of each slip that has lines: the summary statistics by a header column add
-- up one row per slip instead of every line. The triggers recount a slip from its lines whenever
-- one of them changes, inside the statement that changes it, so a save, a void, a delete or an
-- import changes them in its own transaction and a failed one leaves them as they were. The
-- refresh of the key values rebuilds them.
create table ss_salesum (
    saleid integer,
    qty real,
    amt real
);
create index ss_salesum_saleid on ss_salesum(saleid, qty, amt);
create trigger ss_saledetail_sum_insert after insert on ss_saledetail begin
    delete from ss_salesum where saleid is new.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is new.saleid group by saleid;
end;
create trigger ss_saledetail_sum_delete after delete on ss_saledetail begin
    delete from ss_salesum where saleid is old.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is old.saleid group by saleid;
end;
create trigger ss_saledetail_sum_update after update of saleid,qty,amt on ss_saledetail begin
    delete from ss_salesum where saleid is old.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is old.saleid group by saleid;
    delete from ss_salesum where saleid is new.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is new.saleid group by saleid;
end;

-- The sums of the lines per month of the bill date, bill state and each of the seven header columns
-- the summary statistics add up by (one row per combination that has slips): the summary of whole
-- months reads these rows instead of one row per slip. A regular bill date (no earlier than the
-- first day of the month its first seven characters name) is kept under that month ("yyyy-mm",
-- regular 1), any other bill date (empty, shorter, a number) under itself (regular 0), so that a
-- range of whole months selects exactly the rows of the slips dated inside it. Lines without a slip
-- header are kept in the row of the empty key, whose columns are all empty. slips counts the slips
-- with lines in the row; the row goes when it falls to 0. The triggers keep the rows inside the
-- statement that changes a line or a header; the refresh of the key values rebuilds them.
create table ss_salemonthsum (
    groupkey text,
    billday,
    regular integer,
    billstate integer,
    kh_name text collate nocase,
    zg_name text collate nocase,
    kj_name text collate nocase,
    skr_name text collate nocase,
    ywy_name text collate nocase,
    department_name text collate nocase,
    skfs_name text collate nocase,
    slips integer,
    qty real,
    amt real
);
create unique index ss_salemonthsum_groupkey on ss_salemonthsum(groupkey);
create index ss_salemonthsum_billday on ss_salemonthsum(regular, billday);
-- The row of ss_salemonthsum that each slip header belongs to. The key quotes every value, so two
-- combinations never share a key, whatever their texts hold.
create view ss_salemonthkey as
select saleid,
       quote(billday)||','||regular||','||quote(billstate)||','||quote(kh_name)||','||quote(zg_name)||','||
       quote(kj_name)||','||quote(skr_name)||','||quote(ywy_name)||','||quote(department_name)||','||
       quote(skfs_name) as groupkey,
       billday, regular, billstate, kh_name, zg_name, kj_name, skr_name, ywy_name, department_name, skfs_name
from (select saleid,
             case when billdate>=substr(billdate,1,7)||'-01' then substr(billdate,1,7) else billdate end as billday,
             ifnull(billdate>=substr(billdate,1,7)||'-01',0) as regular,
             billstate, kh_name, zg_name, kj_name, skr_name, ywy_name, department_name, skfs_name
      from ss_sale);
-- A line counts in the row of its slip's header, or of the empty key while it has none; the first
-- line of a slip counts the slip.
create trigger ss_saledetail_month_insert after insert on ss_saledetail begin
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select k.*,0,0,0 from (
            select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
                from ss_salemonthkey where saleid=new.saleid
            union all
            select '',null,0,null,null,null,null,null,null,null,null
                where not exists (select 1 from ss_sale where saleid=new.saleid)) k
        where not exists (select 1 from ss_salemonthsum where groupkey=k.groupkey);
    update ss_salemonthsum
        set slips=slips+(not exists (select 1 from ss_saledetail
                                     where saleid is new.saleid and saledetailid<>new.saledetailid)),
            qty=qty+ifnull(new.qty,0), amt=amt+ifnull(new.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=new.saleid),'');
end;
create trigger ss_saledetail_month_delete after delete on ss_saledetail begin
    update ss_salemonthsum
        set slips=slips-(not exists (select 1 from ss_saledetail where saleid is old.saleid)),
            qty=qty-ifnull(old.qty,0), amt=amt-ifnull(old.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'');
    delete from ss_salemonthsum
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'') and slips<=0;
end;
create trigger ss_saledetail_month_update after update of saleid,qty,amt on ss_saledetail
when new.saleid is old.saleid begin
    update ss_salemonthsum
        set qty=qty+ifnull(new.qty,0)-ifnull(old.qty,0), amt=amt+ifnull(new.amt,0)-ifnull(old.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=new.saleid),'');
end;
create trigger ss_saledetail_month_move after update of saleid on ss_saledetail
when new.saleid is not old.saleid begin
    update ss_salemonthsum
        set slips=slips-(not exists (select 1 from ss_saledetail where saleid is old.saleid)),
            qty=qty-ifnull(old.qty,0), amt=amt-ifnull(old.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'');
    delete from ss_salemonthsum
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'') and slips<=0;
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select k.*,0,0,0 from (
            select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
                from ss_salemonthkey where saleid=new.saleid
            union all
            select '',null,0,null,null,null,null,null,null,null,null
                where not exists (select 1 from ss_sale where saleid=new.saleid)) k
        where not exists (select 1 from ss_salemonthsum where groupkey=k.groupkey);
    update ss_salemonthsum
        set slips=slips+(not exists (select 1 from ss_saledetail
                                     where saleid is new.saleid and saledetailid<>new.saledetailid)),
            qty=qty+ifnull(new.qty,0), amt=amt+ifnull(new.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=new.saleid),'');
end;
-- A header takes its slip's lines out of the row of the empty key when it comes, out of the row of
-- its old values before it changes (and into that of its new values after), and back into the row
-- of the empty key before it goes.
create trigger ss_sale_month_insert after insert on ss_sale
when exists (select 1 from ss_saledetail where saleid=new.saleid) begin
    update ss_salemonthsum
        set slips=slips-1, qty=qty-ifnull((select sum(qty) from ss_saledetail where saleid=new.saleid),0),
            amt=amt-ifnull((select sum(amt) from ss_saledetail where saleid=new.saleid),0)
        where groupkey='';
    delete from ss_salemonthsum where groupkey='' and slips<=0;
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name,
               0,0,0
        from ss_salemonthkey k where saleid=new.saleid
            and not exists (select 1 from ss_salemonthsum s where s.groupkey=k.groupkey);
    update ss_salemonthsum
        set slips=slips+1, qty=qty+ifnull((select sum(qty) from ss_saledetail where saleid=new.saleid),0),
            amt=amt+ifnull((select sum(amt) from ss_saledetail where saleid=new.saleid),0)
        where groupkey=(select groupkey from ss_salemonthkey where saleid=new.saleid);
end;
create trigger ss_sale_month_delete before delete on ss_sale
when exists (select 1 from ss_saledetail where saleid=old.saleid) begin
    update ss_salemonthsum
        set slips=slips-1, qty=qty-ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0),
            amt=amt-ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid);
    delete from ss_salemonthsum
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid) and slips<=0;
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select '',null,0,null,null,null,null,null,null,null,null,0,0,0
        where not exists (select 1 from ss_salemonthsum where groupkey='');
    update ss_salemonthsum
        set slips=slips+1, qty=qty+ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0),
            amt=amt+ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
        where groupkey='';
end;
create trigger ss_sale_month_leave
before update of saleid,billdate,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
on ss_sale when exists (select 1 from ss_saledetail where saleid=old.saleid) begin
    update ss_salemonthsum
        set slips=slips-1, qty=qty-ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0),
            amt=amt-ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid);
    delete from ss_salemonthsum
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid) and slips<=0;
end;
create trigger ss_sale_month_enter
after update of saleid,billdate,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
on ss_sale when exists (select 1 from ss_saledetail where saleid=new.saleid) begin
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name,
               0,0,0
        from ss_salemonthkey k where saleid=new.saleid
            and not exists (select 1 from ss_salemonthsum s where s.groupkey=k.groupkey);
    update ss_salemonthsum
        set slips=slips+1, qty=qty+ifnull((select sum(qty) from ss_saledetail where saleid=new.saleid),0),
            amt=amt+ifnull((select sum(amt) from ss_saledetail where saleid=new.saleid),0)
        where groupkey=(select groupkey from ss_salemonthkey where saleid=new.saleid);
end;
-- A header whose key changes leaves the lines of its old key without a header and gives the lines
-- of its new key one.
create trigger ss_sale_month_rekey after update of saleid on ss_sale when new.saleid is not old.saleid begin
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select '',null,0,null,null,null,null,null,null,null,null,0,0,0
        where exists (select 1 from ss_saledetail where saleid=old.saleid)
            and not exists (select 1 from ss_salemonthsum where groupkey='');
    update ss_salemonthsum
        set slips=slips+(exists (select 1 from ss_saledetail where saleid=old.saleid))
                       -(exists (select 1 from ss_saledetail where saleid=new.saleid)),
            qty=qty+ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0)
                   -ifnull((select sum(qty) from ss_saledetail where saleid=new.saleid),0),
            amt=amt+ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
                   -ifnull((select sum(amt) from ss_saledetail where saleid=new.saleid),0)
        where groupkey='';
    delete from ss_salemonthsum where groupkey='' and slips<=0;
end;

-- ---- print styles -------------------------------------------------------------------------------

-- Print styles: one report template file in Print/ per row; flag is the slip kind it prints.
create table pr_printcfg (
    printcfgid integer primary key,
    stylename text collate nocase,
    DefaultName text collate nocase,
    MydefineName text,
    remark text,
    PrintFile text collate nocase,
    curno integer,
    flag integer default 0,
    defaultstyle boolean default 0
);

-- ---- system -------------------------------------------------------------------------------------

-- Key counters: the last key handed out per table.
create table xt_tablekey (
    tablename text primary key collate nocase,
    maxkey integer default 0
);

-- Bill-number rules: 1 payment items, 2 payees, 3 staff, 4 slips with lines, 5 slips without.
create table xt_billconfig (
    billconfigid integer primary key,
    billtype text,
    tablename text collate nocase,
    billmark text,
    codetype text,
    separator text,
    startno text,
    dateseparator boolean default 0,
    notype boolean default 0,
    departmentlimit boolean default 0,
    example text
);

-- Settings: typeflag 0 rows are edited in the system settings, typeflag 1 rows are internal
-- (dbver, the schema version).
create table xt_accountset (
    accountsetid integer primary key,
    cfgkey text collate nocase,
    cfgvalues text,
    typeflag integer default 0,
    name text,
    remark text
);

-- Granted rights: one seven-character right code per row and staff member.
create table xt_authoritydetail (
    authoritydetailid integer primary key,
    staffid integer,
    tablecode text collate nocase
);
create index xt_authoritydetail_staffid on xt_authoritydetail(staffid);

-- Operation log: logflag 0 slips, 100 system settings.
create table xt_log (
    logid integer primary key,
    op_name text collate nocase,
    opdate datetime,
    opcontent text,
    billcode text collate nocase,
    billid integer,
    logflag integer default 0
);
create index xt_log_billid on xt_log(billid);
create index xt_log_opdate on xt_log(opdate);

-- One row per backup archive made.
create table xt_baklog (
    baklogid integer primary key,
    accountname text collate nocase,
    bakdate datetime,
    bakfile text,
    operator text collate nocase
);
create index xt_baklog_bakdate on xt_baklog(bakdate);

-- Company information: the name heads every printed slip.
create table xt_userinfo (
    userinfoid integer primary key,
    username text collate nocase,
    linkman text,
    phone text,
    fax text,
    zip text,
    adr text,
    remark text
);

-- The remembered login of this workstation: always exactly one row, only ever updated.
create table xt_userloginpwd (
    userloginpwdid integer primary key,
    name text collate nocase,
    pwd text
);

-- ---- shipped rows -------------------------------------------------------------------------------

-- The administrator; no password until one is set (a NULL password accepts any text).
insert into aa_staff (staffid, tablecode, name, namecode, department_name, useflag, loginflag,
                      zg_flag, kj_flag, sk_flag, ywy_flag, gly_flag, startdate, updatetime, updateop,
                      loginpwd, idlemin, printpreview, defaultprint)
values (1, 'YG0001', '管理员', 'GLY', '', 0, 1, 0, 0, 0, 0, 1, '2024-01-01', '2024-01-01 00:00:00',
        '管理员', null, 0, 1, 0);

insert into aa_unit (unitid, name, namecode, defaultflag, useflag) values
    (1, '个', 'G', 0, 0),
    (2, '次', 'C', 0, 0),
    (3, '项', 'X', 0, 0),
    (4, '件', 'J', 0, 0),
    (5, '月', 'Y', 0, 0);

insert into aa_chargetype (chargetypeid, name, namecode, defaultflag, useflag) values
    (1, '转账', 'ZZ', 1, 0),
    (2, '现金', 'XJ', 0, 0),
    (3, '支票', 'ZP', 0, 0),
    (4, '汇票', 'HP', 0, 0),
    (5, '微信', 'WX', 0, 0),
    (6, '支付宝', 'ZFB', 0, 0);

insert into xt_accountset (accountsetid, cfgkey, cfgvalues, typeflag, name, remark) values
    (1, 'pagesize', '30', 0, '每页记录数', '列表每页显示的记录条数'),
    (2, 'softname', '', 0, '软件标题', '主窗口标题，为空时显示软件名称和版本号'),
    (3, 'amtminus', '0', 0, '允许负数金额', '1---是   0---否'),
    (4, 'amtunit', '¥', 0, '金额符号', '填在金额数字格最高位前面的符号，可以为空'),
    (5, 'printfixed', '0', 0, '合并打印多张单据', '1---是   0---否'),
    (6, 'repeatprint', '0', 0, '允许重复打印', '1---是   0---否'),
    (7, 'lower2upper', '0', 0, '收款单位名称转大写', '1---是   0---否'),
    (8, 'editbillcode', '0', 0, '允许修改单据编号', '1---是   0---否'),
    (9, 'editbilldate', '1', 0, '允许修改开单日期', '1---是   0---否'),
    (10, 'point_qty', '2', 0, '数量小数位数', '数量保留的小数位数'),
    (11, 'point_price', '2', 0, '单价小数位数', '单价保留的小数位数'),
    (12, 'point_amt', '2', 0, '金额小数位数', '金额保留的小数位数'),
    (13, 'comma_qty', '1', 0, '数量千分位', '1---是   0---否'),
    (14, 'comma_price', '1', 0, '单价千分位', '1---是   0---否'),
    (15, 'comma_amt', '1', 0, '金额千分位', '1---是   0---否'),
    (16, 'autosave_billboxdata', '0', 0, '保留下拉框输入的新内容', '1---是   0---否'),
    (17, 'input_companyname', '0', 0, '收款单位允许直接输入', '1---是   0---否'),
    (18, 'sync_customerdata', '0', 0, '保存单据时更新收款单位资料', '1---是   0---否'),
    (19, 'dbver', '10', 1, '数据库版本', '内部使用');

insert into xt_billconfig (billconfigid, billtype, tablename, billmark, codetype, separator, startno,
                           dateseparator, notype, departmentlimit, example) values
    (1, '付款项目', 'aa_goods', 'XM', '自定义', '', '0001', 0, 0, 0, 'XM0001'),
    (2, '收款单位', 'aa_company', 'DW', '自定义', '', '0001', 0, 0, 0, 'DW0001'),
    (3, '员工资料', 'aa_staff', 'YG', '自定义', '', '0001', 0, 0, 0, 'YG0001'),
    (4, '有明细付款单', 'ss_sale', 'FK', '年月日', '-', '0001', 0, 1, 0, 'FK-20240101-0001'),
    (5, '无明细付款单', 'ss_sale', 'FW', '年月日', '-', '0001', 0, 1, 0, 'FW-20240101-0001');

-- The default print style of each slip kind, so that a new installation prints at once; their
-- templates are copied from Print_bak into Print at start-up when missing there.
insert into pr_printcfg (printcfgid, stylename, DefaultName, MydefineName, remark, PrintFile, curno, flag,
                         defaultstyle) values
    (1, '有明细默认样式', '有明细付款单', '付款单', '系统默认样式', 'Sample_Payment_Y.fr3', 1, 0, 1),
    (2, '无明细默认样式', '无明细付款单', '付款单', '系统默认样式', 'Sample_Payment_N.fr3', 1, 1, 1);

insert into xt_userloginpwd (userloginpwdid, name, pwd) values (1, '', '');

-- The placeholder company: while its name carries the brand word, an administrator is asked for
-- the real company information at start-up.
insert into xt_userinfo (userinfoid, username, linkman, phone, fax, zip, adr, remark)
values (1, 'Corvane付款单打印系统用户', '', '', '', '', '', '');

insert into xt_tablekey (tablename, maxkey) values
    ('aa_staff', 1),
    ('aa_unit', 5),
    ('aa_chargetype', 6),
    ('xt_accountset', 19),
    ('xt_billconfig', 5),
    ('pr_printcfg', 2),
    ('xt_userloginpwd', 1),
    ('xt_userinfo', 1);
