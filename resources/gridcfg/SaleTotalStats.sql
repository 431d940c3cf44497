-- The default columns of the summary statistics. The month comes first, so that while it is hidden
-- the dimension's column counts the rows.
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition, d_groupfooter, d_groupfooterkind, d_groupfooterposition) values
    (28301, '单据统计汇总0', 'by_date', 'by_date', '年月', '年月', 90, 90, 1, 1, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28302, '单据统计汇总0', 'by_name', 'by_name', '统计项目', '统计项目', 220, 220, 2, 2, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28303, '单据统计汇总0', 'by_totalqty', 'by_totalqty', '总数量', '总数量', 100, 100, 3, 3, 1, 1, 4, 1, 2, '#.##', 0, 1, 5, 0, 1, 5, 0),
    (28304, '单据统计汇总0', 'by_totalamt', 'by_totalamt', '总金额', '总金额', 130, 130, 4, 4, 1, 1, 4, 1, 2, '#.####', 0, 1, 5, 0, 1, 5, 0);
