-- Version 5: slip lists filtered by a date range (and state) seek an index on the bare bill date
-- instead of reading every slip; the new index starts with the date, so the old one on the date
-- alone is dropped. Indexes only, so they go in the first pass; "if not exists" and "if exists"
-- let a pass that failed later run again.
insert into detaildb (content, flag, versionno) values
    ('create index if not exists ss_sale_billdate_billstate on ss_sale(billdate, billstate)', 1, 5),
    ('drop index if exists ss_sale_billdate', 1, 5);
