-- A trigram index over N_SEARCH (customer_search.sql), so that the register's
-- quick search for a text of three characters or more reads a few index
-- pages instead of every customer. The index keeps its own copy of the text;
-- each trigger sets the row's entry from what the row holds now, so the order
-- in which SQLite fires the triggers of one statement does not matter. Run
-- once on every account database when the engine opens it.
CREATE VIRTUAL TABLE T_KH_INFO_FTS USING fts5(N_SEARCH, tokenize = 'trigram');

CREATE TRIGGER T_KH_INFO_FTS_INSERT AFTER INSERT ON T_KH_INFO
BEGIN
    DELETE FROM T_KH_INFO_FTS WHERE rowid = NEW.rowid;
    INSERT INTO T_KH_INFO_FTS(rowid, N_SEARCH) SELECT rowid, N_SEARCH FROM T_KH_INFO WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER T_KH_INFO_FTS_UPDATE AFTER UPDATE OF N_SEARCH ON T_KH_INFO
BEGIN
    DELETE FROM T_KH_INFO_FTS WHERE rowid = NEW.rowid;
    INSERT INTO T_KH_INFO_FTS(rowid, N_SEARCH) SELECT rowid, N_SEARCH FROM T_KH_INFO WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER T_KH_INFO_FTS_DELETE AFTER DELETE ON T_KH_INFO
BEGIN
    DELETE FROM T_KH_INFO_FTS WHERE rowid = OLD.rowid;
END;

INSERT INTO T_KH_INFO_FTS(rowid, N_SEARCH) SELECT rowid, N_SEARCH FROM T_KH_INFO;
