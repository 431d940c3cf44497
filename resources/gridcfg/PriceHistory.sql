-- The default columns of an item's price history: the slip, its payee and state, then the line.
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition) values
    (26201, '历史价格主项', 'billdate', 'billdate', '开单日期', '开单日期', 90, 90, 1, 1, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26202, '历史价格主项', 'billcode', 'billcode', '单据编号', '单据编号', 130, 130, 2, 2, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26203, '历史价格主项', 'billstate', 'billstate', '状态', '状态', 70, 70, 3, 3, 1, 1, 3, 1, 0, '', 0, 0, 0, 0),
    (26204, '历史价格主项', 'kh_name', 'kh_name', '收款单位', '收款单位', 180, 180, 4, 4, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26205, '历史价格主项', 'tablecode', 'tablecode', '项目编号', '项目编号', 100, 100, 5, 5, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26206, '历史价格主项', 'name', 'name', '项目名称', '项目名称', 160, 160, 6, 6, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26207, '历史价格主项', 'goodsmodal', 'goodsmodal', '规格', '规格', 90, 90, 7, 7, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26208, '历史价格主项', 'unit_name', 'unit_name', '单位', '单位', 60, 60, 8, 8, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26209, '历史价格主项', 'qty', 'qty', '数量', '数量', 80, 80, 9, 9, 1, 1, 7, 1, 2, '#.##', 0, 1, 5, 0),
    (26210, '历史价格主项', 'price', 'price', '单价', '单价', 90, 90, 10, 10, 1, 1, 4, 1, 2, '#.##########', 0, 0, 0, 0),
    (26211, '历史价格主项', 'amt', 'amt', '金额', '金额', 110, 110, 11, 11, 1, 1, 4, 1, 2, '#.####', 0, 1, 5, 0),
    (26212, '历史价格主项', 'd_skfs_name', 'd_skfs_name', '付款方式', '付款方式', 90, 90, 12, 12, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26213, '历史价格主项', 'd_remark', 'd_remark', '说明', '说明', 160, 160, 13, 13, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26214, '历史价格主项', 'op_name', 'op_name', '开单人', '开单人', 70, 70, 14, 14, 1, 1, 0, 1, 0, '', 0, 0, 0, 0);
