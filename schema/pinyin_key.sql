-- Search key of the customer names: pinyin initials, full pinyin and the
-- names in lower case (qxd_pinyin_key, a function of the engine), kept by the
-- triggers below whoever writes the row. Run on new account databases right
-- after account.sql, and once on older ones when the engine opens them. The
-- column comes last, so the other columns keep their places in "select *".
ALTER TABLE T_KH_INFO ADD COLUMN N_PY_KEY TEXT COLLATE NOCASE;

-- The key follows the names on every insert and on every change of a name;
-- a key written directly is put right again. No index: searches look for a
-- part of the key (like '%...%'), which an index cannot serve.
CREATE TRIGGER T_KH_INFO_PY_KEY_INSERT AFTER INSERT ON T_KH_INFO
BEGIN
    UPDATE T_KH_INFO SET N_PY_KEY = qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME)
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER T_KH_INFO_PY_KEY_UPDATE AFTER UPDATE OF N_KH_S_NAME, N_KH_NAME, N_PY_KEY ON T_KH_INFO
WHEN NEW.N_PY_KEY IS NOT qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME) COLLATE BINARY
BEGIN
    UPDATE T_KH_INFO SET N_PY_KEY = qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME)
    WHERE rowid = NEW.rowid;
END;

UPDATE T_KH_INFO SET N_PY_KEY = qxd_pinyin_key(N_KH_S_NAME, N_KH_NAME);
