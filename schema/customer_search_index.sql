-- A trigram index over N_SEARCH (customer_search.sql), so that the register's
-- quick search for a text of three characters or more reads a few index
-- pages instead of every customer. The index keeps its own copy of the text;
-- the triggers of customer_keys.sql set a row's entry from what the row holds
-- when its N_SEARCH is made. Run once on every account database when the
-- engine opens it.
CREATE VIRTUAL TABLE T_KH_INFO_FTS USING fts5(N_SEARCH, tokenize = 'trigram');

CREATE TRIGGER T_KH_INFO_FTS_DELETE AFTER DELETE ON T_KH_INFO
BEGIN
    DELETE FROM T_KH_INFO_FTS WHERE rowid = OLD.rowid;
END;

INSERT INTO T_KH_INFO_FTS(rowid, N_SEARCH) SELECT rowid, N_SEARCH FROM T_KH_INFO;
