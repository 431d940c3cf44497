-- The default columns of the line grid of the slip with detail lines.
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition) values
    (15001, '单据查询明细1', 'tablecode', 'tablecode', '项目编号', '项目编号', 110, 110, 1, 1, 1, 1, 5, 0, 0, '', 1, 0, 0, 0),
    (15002, '单据查询明细1', 'name', 'name', '项目名称', '项目名称', 160, 160, 2, 2, 1, 1, 0, 0, 0, '', 0, 0, 0, 0),
    (15003, '单据查询明细1', 'goodsmodal', 'goodsmodal', '规格', '规格', 90, 90, 3, 3, 1, 1, 0, 0, 0, '', 0, 0, 0, 0),
    (15004, '单据查询明细1', 'unit_name', 'unit_name', '单位', '单位', 70, 70, 4, 4, 1, 1, 5, 0, 0, '', 0, 0, 0, 0),
    (15005, '单据查询明细1', 'qty', 'qty', '数量', '数量', 80, 80, 5, 5, 1, 1, 7, 0, 2, '#.##', 0, 1, 5, 0),
    (15006, '单据查询明细1', 'price', 'price', '单价', '单价', 90, 90, 6, 6, 1, 1, 7, 0, 2, '#.##########', 0, 0, 0, 0),
    (15007, '单据查询明细1', 'amt', 'amt', '金额', '金额', 110, 110, 7, 7, 1, 1, 4, 1, 2, '#.####', 0, 1, 5, 0),
    (15008, '单据查询明细1', 'd_remark', 'd_remark', '说明', '说明', 160, 160, 8, 8, 1, 1, 8, 0, 0, '', 0, 0, 0, 0),
    (15009, '单据查询明细1', 'd_skfs_name', 'd_skfs_name', '付款方式', '付款方式', 90, 90, 9, 9, 1, 1, 5, 0, 0, '', 0, 0, 0, 0);
