-- The register's quick search looks for a typed text in eight columns of every
-- customer and in the pinyin key. One LIKE over them joined is about three
-- times faster than one LIKE each, and finds the same rows: the columns are
-- joined with char(31), a character nobody types, so no match can span two.
-- Kept by the triggers of customer_keys.sql whoever writes the row; run on new
-- account databases after account.sql and once on older ones when the engine
-- opens them.
ALTER TABLE T_KH_INFO ADD COLUMN N_SEARCH TEXT COLLATE NOCASE;

UPDATE T_KH_INFO SET N_SEARCH = ifnull(N_KH_ID, '') || char(31) || ifnull(N_KH_S_NAME, '') || char(31)
    || ifnull(N_KH_NAME, '') || char(31) || ifnull(N_LIANXIREN, '') || char(31) || ifnull(N_KH_LY, '')
    || char(31) || ifnull(N_KY_PHASE, '') || char(31) || ifnull(N_STATE, '') || char(31) || ifnull(N_KH_JB, '')
    || char(31) || ifnull(N_PY_KEY, '');
