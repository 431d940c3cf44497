-- The default columns of the item selection of the slips and templates: what tells items apart.
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition) values
    (26101, '选择付款项目主项', 'tablecode', 'tablecode', '项目编号', '项目编号', 100, 100, 1, 1, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26102, '选择付款项目主项', 'name', 'name', '项目名称', '项目名称', 180, 180, 2, 2, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26103, '选择付款项目主项', 'namecode', 'namecode', '助记码', '助记码', 80, 80, 3, 3, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26104, '选择付款项目主项', 'goodsmodal', 'goodsmodal', '规格', '规格', 90, 90, 4, 4, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26105, '选择付款项目主项', 'by_goodstype', 'by_goodstype', '类别', '类别', 90, 90, 5, 5, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26106, '选择付款项目主项', 'unit_name', 'unit_name', '单位', '单位', 60, 60, 6, 6, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26107, '选择付款项目主项', 'price', 'price', '单价', '单价', 90, 90, 7, 7, 1, 1, 4, 1, 2, '#.##########', 0, 0, 0, 0),
    (26108, '选择付款项目主项', 'suserdef1', 'suserdef1', '自定义1', '自定义1', 80, 80, 8, 8, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26109, '选择付款项目主项', 'suserdef2', 'suserdef2', '自定义2', '自定义2', 80, 80, 9, 9, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26110, '选择付款项目主项', 'suserdef3', 'suserdef3', '自定义3', '自定义3', 80, 80, 10, 10, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26111, '选择付款项目主项', 'suserdef4', 'suserdef4', '自定义4', '自定义4', 80, 80, 11, 11, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26112, '选择付款项目主项', 'suserdef5', 'suserdef5', '自定义5', '自定义5', 80, 80, 12, 12, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26113, '选择付款项目主项', 'suserdef6', 'suserdef6', '自定义6', '自定义6', 80, 80, 13, 13, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (26114, '选择付款项目主项', 'remark', 'remark', '备注', '备注', 160, 160, 14, 14, 1, 1, 0, 1, 0, '', 0, 0, 0, 0);
