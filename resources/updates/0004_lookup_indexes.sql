-- Version 4: the indexes behind the lookup lists, the login and the rights of an operator. Files
-- of earlier versions were made without them.
insert into detaildb (recid, content, flag, versionno) values
    (401, 'create index if not exists aa_staff_name on aa_staff(name)', 1, 4),
    (402, 'create index if not exists aa_company_name on aa_company(name)', 1, 4),
    (403, 'create index if not exists aa_company_tablecode on aa_company(tablecode)', 1, 4),
    (404, 'create index if not exists aa_goods_name on aa_goods(name)', 1, 4),
    (405, 'create index if not exists aa_goods_tablecode on aa_goods(tablecode)', 1, 4),
    (406, 'create index if not exists xt_authoritydetail_staffid on xt_authoritydetail(staffid)', 1, 4);
