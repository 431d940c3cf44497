-- The default columns of the payment-item catalog; the item editor's labels take their captions
-- from the same rows (an operator's own captions relabel both).
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition) values
    (24101, '付款项目目录主项', 'tablecode', 'tablecode', '项目编号', '项目编号', 100, 100, 1, 1, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24102, '付款项目目录主项', 'name', 'name', '项目名称', '项目名称', 200, 200, 2, 2, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24103, '付款项目目录主项', 'namecode', 'namecode', '助记码', '助记码', 80, 80, 3, 3, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24104, '付款项目目录主项', 'goodsmodal', 'goodsmodal', '规格', '规格', 90, 90, 4, 4, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24105, '付款项目目录主项', 'by_goodstype', 'by_goodstype', '类别', '类别', 90, 90, 5, 5, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24106, '付款项目目录主项', 'unit_name', 'unit_name', '单位', '单位', 60, 60, 6, 6, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24107, '付款项目目录主项', 'price', 'price', '单价', '单价', 90, 90, 7, 7, 1, 1, 4, 1, 2, '#.##########', 0, 0, 0, 0),
    (24108, '付款项目目录主项', 'suserdef1', 'suserdef1', '自定义1', '自定义1', 80, 80, 8, 8, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24109, '付款项目目录主项', 'suserdef2', 'suserdef2', '自定义2', '自定义2', 80, 80, 9, 9, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24110, '付款项目目录主项', 'suserdef3', 'suserdef3', '自定义3', '自定义3', 80, 80, 10, 10, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24111, '付款项目目录主项', 'suserdef4', 'suserdef4', '自定义4', '自定义4', 80, 80, 11, 11, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24112, '付款项目目录主项', 'suserdef5', 'suserdef5', '自定义5', '自定义5', 80, 80, 12, 12, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24113, '付款项目目录主项', 'suserdef6', 'suserdef6', '自定义6', '自定义6', 80, 80, 13, 13, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24114, '付款项目目录主项', 'remark', 'remark', '备注', '备注', 160, 160, 14, 14, 1, 1, 0, 1, 0, '', 0, 0, 0, 0),
    (24115, '付款项目目录主项', 'useflag', 'useflag', '停用标志', '停用标志', 70, 70, 15, 15, 1, 1, 2, 1, 0, '', 0, 0, 0, 0),
    (24116, '付款项目目录主项', 'updatetime', 'updatetime', '更新时间', '更新时间', 130, 130, 16, 16, 0, 0, 0, 1, 0, '', 0, 0, 0, 0),
    (24117, '付款项目目录主项', 'updateop', 'updateop', '操作员', '操作员', 70, 70, 17, 17, 0, 0, 0, 1, 0, '', 0, 0, 0, 0);
