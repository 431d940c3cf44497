-- Version 5: the next code of a numbering rule is found by one index seek per code length instead
-- of reading every code of the table. Indexes only, so they go in the first pass; "if not exists"
-- lets a pass that failed later run again. recid is left to the file so that the scripts of one
-- version, added by file name, keep their order.
insert into detaildb (content, flag, versionno) values
    ('create index if not exists ss_sale_billcode_length on ss_sale(length(billcode), billcode)', 1, 5),
    ('create index if not exists aa_goods_tablecode_length on aa_goods(length(tablecode), tablecode)', 1, 5),
    ('create index if not exists aa_company_tablecode_length on aa_company(length(tablecode), tablecode)', 1, 5),
    ('create index if not exists aa_staff_tablecode_length on aa_staff(length(tablecode), tablecode)', 1, 5);
