-- Version 7: the sums of the lines of each slip, kept by triggers on the lines, so that the summary
-- statistics by a header column add up one row per slip instead of every line. The table and its
-- index go in the first pass; the triggers and the sums of the lines already stored in the second.
-- "if not exists" and the rebuild from scratch let a pass that failed later run again.
insert into detaildb (content, flag, versionno) values
    ('create table if not exists ss_salesum (saleid integer, qty real, amt real)', 1, 7),
    ('create index if not exists ss_salesum_saleid on ss_salesum(saleid, qty, amt)', 1, 7),
    ('create trigger if not exists ss_saledetail_sum_insert after insert on ss_saledetail begin
    delete from ss_salesum where saleid is new.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is new.saleid group by saleid;
end', 0, 7),
    ('create trigger if not exists ss_saledetail_sum_delete after delete on ss_saledetail begin
    delete from ss_salesum where saleid is old.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is old.saleid group by saleid;
end', 0, 7),
    ('create trigger if not exists ss_saledetail_sum_update after update of saleid,qty,amt on ss_saledetail begin
    delete from ss_salesum where saleid is old.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is old.saleid group by saleid;
    delete from ss_salesum where saleid is new.saleid;
    insert into ss_salesum(saleid,qty,amt)
        select saleid,sum(qty),sum(amt) from ss_saledetail where saleid is new.saleid group by saleid;
end', 0, 7),
    ('delete from ss_salesum', 0, 7),
    ('insert into ss_salesum(saleid,qty,amt) select saleid,sum(qty),sum(amt) from ss_saledetail group by saleid', 0, 7);
