-- Schema of the grid file: the shipped default layouts of every grid (columns, captions, widths,
-- order, editors, summaries) and of the editor labels that share a grid's rows. Read only at run
-- time; an operator's own layout is a copy of a grid's rows in aa_stafflvcfg of the main file, so
-- the columns after the key must stay the same as there. The default rows of each grid follow
-- from the scripts in gridcfg/, one per grid name.

create table xt_gridcfg (
    gridcfgid integer primary key,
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
create index xt_gridcfg_gridname on xt_gridcfg(gridname, m_colno);
