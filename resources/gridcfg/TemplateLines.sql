-- The default columns of a payment template's lines, in the template window and its line editor:
-- the item code and the unit and payment way pick from lookups, the remark from the line remarks.
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition) values
    (26301, '付款模板明细1', 'tablecode', 'tablecode', '项目编号', '项目编号', 110, 110, 1, 1, 1, 1, 5, 0, 0, '', 1, 0, 0, 0),
    (26302, '付款模板明细1', 'name', 'name', '项目名称', '项目名称', 160, 160, 2, 2, 1, 1, 0, 0, 0, '', 0, 0, 0, 0),
    (26303, '付款模板明细1', 'goodsmodal', 'goodsmodal', '规格', '规格', 90, 90, 3, 3, 1, 1, 0, 0, 0, '', 0, 0, 0, 0),
    (26304, '付款模板明细1', 'unit_name', 'unit_name', '单位', '单位', 70, 70, 4, 4, 1, 1, 5, 0, 0, '', 0, 0, 0, 0),
    (26305, '付款模板明细1', 'qty', 'qty', '数量', '数量', 80, 80, 5, 5, 1, 1, 7, 0, 2, '#.##', 0, 1, 5, 0),
    (26306, '付款模板明细1', 'price', 'price', '单价', '单价', 90, 90, 6, 6, 1, 1, 7, 0, 2, '#.##########', 0, 0, 0, 0),
    (26307, '付款模板明细1', 'amt', 'amt', '金额', '金额', 110, 110, 7, 7, 1, 1, 4, 1, 2, '#.####', 0, 1, 5, 0),
    (26308, '付款模板明细1', 'd_remark', 'd_remark', '说明', '说明', 160, 160, 8, 8, 1, 1, 8, 0, 0, '', 0, 0, 0, 0),
    (26309, '付款模板明细1', 'd_skfs_name', 'd_skfs_name', '付款方式', '付款方式', 90, 90, 9, 9, 1, 1, 5, 0, 0, '', 0, 0, 0, 0);
