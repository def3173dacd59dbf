-- The search keys of a customer, N_PY_KEY (pinyin_key.sql) and N_SEARCH
-- (customer_search.sql), and its entry in the search index
-- (customer_search_index.sql), kept by one update of the row per insert or
-- change of a name: the key goes into N_SEARCH as it is made, and the index
-- entry follows only a N_SEARCH that changed. Replaces the triggers that those
-- scripts created in older books, which wrote the row and the index entry
-- again for each key. Runs on every book after those scripts.
DROP TRIGGER IF EXISTS T_KH_INFO_PY_KEY_INSERT;
DROP TRIGGER IF EXISTS T_KH_INFO_PY_KEY_UPDATE;
DROP TRIGGER IF EXISTS T_KH_INFO_SEARCH_INSERT;
DROP TRIGGER IF EXISTS T_KH_INFO_SEARCH_UPDATE;
DROP TRIGGER IF EXISTS T_KH_INFO_FTS_INSERT;
DROP TRIGGER IF EXISTS T_KH_INFO_FTS_UPDATE;

-- A row inserted with its keys already right (a copied book) goes into the
-- index here; any other gets its keys below, and its entry with them.
CREATE TRIGGER T_KH_INFO_FTS_INSERT AFTER INSERT ON T_KH_INFO
WHEN NEW.N_SEARCH IS (ifnull(NEW.N_KH_ID, '') || char(31) || ifnull(NEW.N_KH_S_NAME, '') || char(31)
        || ifnull(NEW.N_KH_NAME, '') || char(31) || ifnull(NEW.N_LIANXIREN, '') || char(31)
        || ifnull(NEW.N_KH_LY, '') || char(31) || ifnull(NEW.N_KY_PHASE, '') || char(31)
        || ifnull(NEW.N_STATE, '') || char(31) || ifnull(NEW.N_KH_JB, '') || char(31)
        || ifnull(qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME), '')) COLLATE BINARY
BEGIN
    DELETE FROM T_KH_INFO_FTS WHERE rowid = NEW.rowid;
    INSERT INTO T_KH_INFO_FTS(rowid, N_SEARCH) SELECT rowid, N_SEARCH FROM T_KH_INFO WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER T_KH_INFO_FTS_UPDATE AFTER UPDATE OF N_SEARCH ON T_KH_INFO
WHEN OLD.N_SEARCH IS NOT NEW.N_SEARCH COLLATE BINARY
BEGIN
    DELETE FROM T_KH_INFO_FTS WHERE rowid = NEW.rowid;
    INSERT INTO T_KH_INFO_FTS(rowid, N_SEARCH) SELECT rowid, N_SEARCH FROM T_KH_INFO WHERE rowid = NEW.rowid;
END;

-- Keys written directly are put right again, as are the keys of changed names.
CREATE TRIGGER T_KH_INFO_KEYS_UPDATE
AFTER UPDATE OF N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_LIANXIREN, N_KH_LY, N_KY_PHASE, N_STATE, N_KH_JB, N_PY_KEY,
    N_SEARCH
ON T_KH_INFO
WHEN NEW.N_PY_KEY IS NOT qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME) COLLATE BINARY OR NEW.N_SEARCH IS NOT (ifnull(NEW.N_KH_ID, '') || char(31) || ifnull(NEW.N_KH_S_NAME, '') || char(31)
        || ifnull(NEW.N_KH_NAME, '') || char(31) || ifnull(NEW.N_LIANXIREN, '') || char(31)
        || ifnull(NEW.N_KH_LY, '') || char(31) || ifnull(NEW.N_KY_PHASE, '') || char(31)
        || ifnull(NEW.N_STATE, '') || char(31) || ifnull(NEW.N_KH_JB, '') || char(31)
        || ifnull(qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME), '')) COLLATE BINARY
BEGIN
    UPDATE T_KH_INFO SET N_PY_KEY = qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME),
        N_SEARCH = ifnull(NEW.N_KH_ID, '') || char(31) || ifnull(NEW.N_KH_S_NAME, '') || char(31)
        || ifnull(NEW.N_KH_NAME, '') || char(31) || ifnull(NEW.N_LIANXIREN, '') || char(31)
        || ifnull(NEW.N_KH_LY, '') || char(31) || ifnull(NEW.N_KY_PHASE, '') || char(31)
        || ifnull(NEW.N_STATE, '') || char(31) || ifnull(NEW.N_KH_JB, '') || char(31)
        || ifnull(qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME), '')
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER T_KH_INFO_KEYS_INSERT AFTER INSERT ON T_KH_INFO
WHEN NEW.N_PY_KEY IS NOT qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME) COLLATE BINARY OR NEW.N_SEARCH IS NOT (ifnull(NEW.N_KH_ID, '') || char(31) || ifnull(NEW.N_KH_S_NAME, '') || char(31)
        || ifnull(NEW.N_KH_NAME, '') || char(31) || ifnull(NEW.N_LIANXIREN, '') || char(31)
        || ifnull(NEW.N_KH_LY, '') || char(31) || ifnull(NEW.N_KY_PHASE, '') || char(31)
        || ifnull(NEW.N_STATE, '') || char(31) || ifnull(NEW.N_KH_JB, '') || char(31)
        || ifnull(qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME), '')) COLLATE BINARY
BEGIN
    UPDATE T_KH_INFO SET N_PY_KEY = qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME),
        N_SEARCH = ifnull(NEW.N_KH_ID, '') || char(31) || ifnull(NEW.N_KH_S_NAME, '') || char(31)
        || ifnull(NEW.N_KH_NAME, '') || char(31) || ifnull(NEW.N_LIANXIREN, '') || char(31)
        || ifnull(NEW.N_KH_LY, '') || char(31) || ifnull(NEW.N_KY_PHASE, '') || char(31)
        || ifnull(NEW.N_STATE, '') || char(31) || ifnull(NEW.N_KH_JB, '') || char(31)
        || ifnull(qxd_pinyin_key(NEW.N_KH_S_NAME, NEW.N_KH_NAME), '')
    WHERE rowid = NEW.rowid;
END;
