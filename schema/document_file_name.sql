-- The original name of a stored document, shown and used when it is opened:
-- the store keeps the file under the document number and this name's
-- extension, so two documents with the same name never share a file. Run on
-- new account databases right after account.sql, and once on older ones when
-- the engine opens them; older rows keep the name their stored path ends in.
ALTER TABLE T_FILE ADD COLUMN N_FILE_NAME TEXT COLLATE NOCASE;

UPDATE T_FILE SET N_FILE_NAME = replace(N_PATH, rtrim(N_PATH, replace(replace(N_PATH, '\', ''), '/', '')), '')
WHERE N_PATH IS NOT NULL;
