-- The default columns of the payee list of the batch slips.
insert into xt_gridcfg (gridcfgid, gridname, s_truecolname, s_bycolname, d_colcaption, m_colcaption, d_colwidth,
                        m_colwidth, d_colno, m_colno, d_showflag, m_showflag, d_colproperties, d_readonly,
                        d_decimalplaces, d_coldisplayformat, d_popupcontrolflag, d_footer, d_totalfooterkind,
                        d_totalfooterposition, d_groupfooter, d_groupfooterkind, d_groupfooterposition) values
    (28101, '批量付款主项1', 'tablecode', 'tablecode', '编号', '编号', 90, 90, 1, 1, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28102, '批量付款主项1', 'name', 'name', '收款单位', '收款单位', 200, 200, 2, 2, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28103, '批量付款主项1', 'by_companytype', 'by_companytype', '类别', '类别', 100, 100, 3, 3, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28104, '批量付款主项1', 'bank_name', 'bank_name', '开户银行', '开户银行', 160, 160, 4, 4, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28105, '批量付款主项1', 'bank_no', 'bank_no', '开户账号', '开户账号', 160, 160, 5, 5, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28106, '批量付款主项1', 'tax_no', 'tax_no', '税号', '税号', 140, 140, 6, 6, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28107, '批量付款主项1', 'linkman', 'linkman', '联系人', '联系人', 70, 70, 7, 7, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0),
    (28108, '批量付款主项1', 'phone', 'phone', '电话', '电话', 100, 100, 8, 8, 1, 1, 0, 1, 0, '', 0, 0, 0, 0, 0, 0, 0);
