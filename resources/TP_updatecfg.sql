-- Schema of the update file: the statements that bring an older main data file up to the schema
-- version this program expects. Per version (versionno) the statements with flag 1 run and are
-- committed first, then those with flag 0 together with the new version number; recid is the
-- order within a version. Read only at run time; the statements follow from the scripts in
-- updates/.

create table detaildb (
    recid integer primary key,
    content text,
    flag boolean default 0,
    versionno integer
);
create index detaildb_versionno on detaildb(versionno, flag, recid);
