-- Version 6: payee codes and the level codes of both category trees become unique, backed by
-- unique indexes, so that two quick saves can never store the same code. A file that already holds
-- duplicates keeps them: each later row of a duplicate gets its own key in the new column
-- codeclash (0 everywhere else), the index covers (code, codeclash), and the system log names the
-- duplicate codes so that the administrator can change them. "No category" is 0 everywhere.
-- The new columns go in the first pass; everything that needs them in the second.
insert into detaildb (content, flag, versionno) values
    ('alter table aa_company add column codeclash integer default 0', 1, 6),
    ('alter table aa_companytype add column codeclash integer default 0', 1, 6),
    ('alter table aa_goodstype add column codeclash integer default 0', 1, 6),
    ('update aa_company set codeclash=companyid where exists (select 1 from aa_company b where b.tablecode=aa_company.tablecode and b.companyid<aa_company.companyid)', 0, 6),
    ('update aa_companytype set codeclash=companytypeid where exists (select 1 from aa_companytype b where b.levelcode=aa_companytype.levelcode and b.companytypeid<aa_companytype.companytypeid)', 0, 6),
    ('update aa_goodstype set codeclash=goodstypeid where exists (select 1 from aa_goodstype b where b.levelcode=aa_goodstype.levelcode and b.goodstypeid<aa_goodstype.goodstypeid)', 0, 6),
    ('create unique index if not exists aa_company_tablecode_unique on aa_company(tablecode, codeclash)', 0, 6),
    ('create unique index if not exists aa_companytype_levelcode_unique on aa_companytype(levelcode, codeclash)', 0, 6),
    ('create unique index if not exists aa_goodstype_levelcode_unique on aa_goodstype(levelcode, codeclash)', 0, 6),
    ('drop index if exists aa_company_tablecode', 0, 6),
    ('drop index if exists aa_companytype_levelcode', 0, 6),
    ('drop index if exists aa_goodstype_levelcode', 0, 6),
    ('update aa_company set companytypeid=0 where companytypeid is null', 0, 6),
    ('update aa_goods set goodstypeid=0 where goodstypeid is null', 0, 6),
    ('insert into xt_tablekey(tablename,maxkey) select ''xt_log'',(select ifnull(max(logid),0) from xt_log) where not exists (select 1 from xt_tablekey where tablename=''xt_log'')', 0, 6),
    ('update xt_tablekey set maxkey=maxkey+1 where tablename=''xt_log'' and (exists (select 1 from aa_company where codeclash<>0) or exists (select 1 from aa_companytype where codeclash<>0) or exists (select 1 from aa_goodstype where codeclash<>0))', 0, 6),
    ('insert into xt_log(logid,op_name,opdate,opcontent,logflag) select (select maxkey from xt_tablekey where tablename=''xt_log''),''系统'',strftime(''%Y-%m-%d %H:%M:%S'',''now'',''localtime''),''【数据升级】以下编号重复，请修改：''||codes,100 from (select group_concat(code,''、'') as codes from (select distinct ''收款单位''||tablecode as code from aa_company where codeclash<>0 union all select distinct ''收款单位分类''||levelcode from aa_companytype where codeclash<>0 union all select distinct ''付款项目分类''||levelcode from aa_goodstype where codeclash<>0)) where codes is not null', 0, 6);
