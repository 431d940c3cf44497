-- Version 8: the sums of the lines per month of the bill date, bill state and header columns the
-- summary statistics add up by (ss_salemonthsum), kept by triggers on the lines and the headers, so
-- that the summary of whole months reads one row per combination instead of one per slip. The
-- table, its indexes and the view of each header's key go in the first pass; the triggers and the
-- sums of the slips stored so far (made from the sums of each slip's lines) in the second.
-- "if not exists" and the rebuild from scratch let a pass that failed later run again.
insert into detaildb (content, flag, versionno) values
    ('create table if not exists ss_salemonthsum (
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
)', 1, 8),
    ('create unique index if not exists ss_salemonthsum_groupkey on ss_salemonthsum(groupkey)', 1, 8),
    ('create index if not exists ss_salemonthsum_billday on ss_salemonthsum(regular, billday)', 1, 8),
    ('create view if not exists ss_salemonthkey as
select saleid,
       quote(billday)||'',''||regular||'',''||quote(billstate)||'',''||quote(kh_name)||'',''||quote(zg_name)||'',''||
       quote(kj_name)||'',''||quote(skr_name)||'',''||quote(ywy_name)||'',''||quote(department_name)||'',''||
       quote(skfs_name) as groupkey,
       billday, regular, billstate, kh_name, zg_name, kj_name, skr_name, ywy_name, department_name, skfs_name
from (select saleid,
             case when billdate>=substr(billdate,1,7)||''-01'' then substr(billdate,1,7) else billdate end as billday,
             ifnull(billdate>=substr(billdate,1,7)||''-01'',0) as regular,
             billstate, kh_name, zg_name, kj_name, skr_name, ywy_name, department_name, skfs_name
      from ss_sale)', 1, 8),
    ('create trigger if not exists ss_saledetail_month_insert after insert on ss_saledetail begin
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select k.*,0,0,0 from (
            select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
                from ss_salemonthkey where saleid=new.saleid
            union all
            select '''',null,0,null,null,null,null,null,null,null,null
                where not exists (select 1 from ss_sale where saleid=new.saleid)) k
        where not exists (select 1 from ss_salemonthsum where groupkey=k.groupkey);
    update ss_salemonthsum
        set slips=slips+(not exists (select 1 from ss_saledetail
                                     where saleid is new.saleid and saledetailid<>new.saledetailid)),
            qty=qty+ifnull(new.qty,0), amt=amt+ifnull(new.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=new.saleid),'''');
end', 0, 8),
    ('create trigger if not exists ss_saledetail_month_delete after delete on ss_saledetail begin
    update ss_salemonthsum
        set slips=slips-(not exists (select 1 from ss_saledetail where saleid is old.saleid)),
            qty=qty-ifnull(old.qty,0), amt=amt-ifnull(old.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'''');
    delete from ss_salemonthsum
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'''') and slips<=0;
end', 0, 8),
    ('create trigger if not exists ss_saledetail_month_update after update of saleid,qty,amt on ss_saledetail
when new.saleid is old.saleid begin
    update ss_salemonthsum
        set qty=qty+ifnull(new.qty,0)-ifnull(old.qty,0), amt=amt+ifnull(new.amt,0)-ifnull(old.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=new.saleid),'''');
end', 0, 8),
    ('create trigger if not exists ss_saledetail_month_move after update of saleid on ss_saledetail
when new.saleid is not old.saleid begin
    update ss_salemonthsum
        set slips=slips-(not exists (select 1 from ss_saledetail where saleid is old.saleid)),
            qty=qty-ifnull(old.qty,0), amt=amt-ifnull(old.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'''');
    delete from ss_salemonthsum
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=old.saleid),'''') and slips<=0;
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select k.*,0,0,0 from (
            select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
                from ss_salemonthkey where saleid=new.saleid
            union all
            select '''',null,0,null,null,null,null,null,null,null,null
                where not exists (select 1 from ss_sale where saleid=new.saleid)) k
        where not exists (select 1 from ss_salemonthsum where groupkey=k.groupkey);
    update ss_salemonthsum
        set slips=slips+(not exists (select 1 from ss_saledetail
                                     where saleid is new.saleid and saledetailid<>new.saledetailid)),
            qty=qty+ifnull(new.qty,0), amt=amt+ifnull(new.amt,0)
        where groupkey=ifnull((select groupkey from ss_salemonthkey where saleid=new.saleid),'''');
end', 0, 8),
    ('create trigger if not exists ss_sale_month_insert after insert on ss_sale
when exists (select 1 from ss_saledetail where saleid=new.saleid) begin
    update ss_salemonthsum
        set slips=slips-1, qty=qty-ifnull((select sum(qty) from ss_saledetail where saleid=new.saleid),0),
            amt=amt-ifnull((select sum(amt) from ss_saledetail where saleid=new.saleid),0)
        where groupkey='''';
    delete from ss_salemonthsum where groupkey='''' and slips<=0;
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
end', 0, 8),
    ('create trigger if not exists ss_sale_month_delete before delete on ss_sale
when exists (select 1 from ss_saledetail where saleid=old.saleid) begin
    update ss_salemonthsum
        set slips=slips-1, qty=qty-ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0),
            amt=amt-ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid);
    delete from ss_salemonthsum
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid) and slips<=0;
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select '''',null,0,null,null,null,null,null,null,null,null,0,0,0
        where not exists (select 1 from ss_salemonthsum where groupkey='''');
    update ss_salemonthsum
        set slips=slips+1, qty=qty+ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0),
            amt=amt+ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
        where groupkey='''';
end', 0, 8),
    ('create trigger if not exists ss_sale_month_leave
before update of saleid,billdate,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name
on ss_sale when exists (select 1 from ss_saledetail where saleid=old.saleid) begin
    update ss_salemonthsum
        set slips=slips-1, qty=qty-ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0),
            amt=amt-ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid);
    delete from ss_salemonthsum
        where groupkey=(select groupkey from ss_salemonthkey where saleid=old.saleid) and slips<=0;
end', 0, 8),
    ('create trigger if not exists ss_sale_month_enter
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
end', 0, 8),
    ('create trigger if not exists ss_sale_month_rekey after update of saleid on ss_sale when new.saleid is not old.saleid begin
    insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,
                                department_name,skfs_name,slips,qty,amt)
        select '''',null,0,null,null,null,null,null,null,null,null,0,0,0
        where exists (select 1 from ss_saledetail where saleid=old.saleid)
            and not exists (select 1 from ss_salemonthsum where groupkey='''');
    update ss_salemonthsum
        set slips=slips+(exists (select 1 from ss_saledetail where saleid=old.saleid))
                       -(exists (select 1 from ss_saledetail where saleid=new.saleid)),
            qty=qty+ifnull((select sum(qty) from ss_saledetail where saleid=old.saleid),0)
                   -ifnull((select sum(qty) from ss_saledetail where saleid=new.saleid),0),
            amt=amt+ifnull((select sum(amt) from ss_saledetail where saleid=old.saleid),0)
                   -ifnull((select sum(amt) from ss_saledetail where saleid=new.saleid),0)
        where groupkey='''';
    delete from ss_salemonthsum where groupkey='''' and slips<=0;
end', 0, 8),
    ('delete from ss_salemonthsum', 0, 8),
    ('insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name,slips,qty,amt)
    select groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name,count(*),total(s.qty),total(s.amt)
    from ss_salesum s join ss_salemonthkey k on k.saleid=s.saleid group by k.groupkey', 0, 8),
    ('insert into ss_salemonthsum(groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name,slips,qty,amt)
    select '''',null,0,null,null,null,null,null,null,null,null,n,q,a
    from (select count(*) as n,total(s.qty) as q,total(s.amt) as a from ss_salesum s
          where not exists (select 1 from ss_sale b where b.saleid=s.saleid)) where n>0', 0, 8);
