-- Version 10: counting every slip reads the smallest index of the slip table. SQLite counts the
-- rows of a table through its narrowest index; since version 9 that was the index on the plain
-- form of the bill numbers, nearly as large as the numbers themselves. An index on the slip kind
-- is the narrowest (and serves the numbering rules, which count within one kind). An index only,
-- so it goes in the first pass; "if not exists" lets a pass that failed later run again.
insert into detaildb (content, flag, versionno) values
    ('create index if not exists ss_sale_billtype on ss_sale(billtype)', 1, 10);
