-- Search key of the customer names: pinyin initials, full pinyin and the
-- names in lower case (qxd_pinyin_key, a function of the engine), kept by the
-- triggers of customer_keys.sql whoever writes the row. Run on new account
-- databases right after account.sql, and once on older ones when the engine
-- opens them. The column comes last, so the other columns keep their places
-- in "select *". No index: searches look for a part of the key (like
-- '%...%'), which an index cannot serve.
ALTER TABLE T_KH_INFO ADD COLUMN N_PY_KEY TEXT COLLATE NOCASE;

UPDATE T_KH_INFO SET N_PY_KEY = qxd_pinyin_key(N_KH_S_NAME, N_KH_NAME);
