-- Added to the account-set tables in the base database only.

-- Account sets: one row per company database, numbered 1 to 10; the number
-- is also the number in the database file's name.
CREATE TABLE ZT (
    ZTBH INTEGER PRIMARY KEY,
    ZTMC TEXT COLLATE NOCASE UNIQUE,
    BZ   TEXT COLLATE NOCASE,
    CJSJ DATETEXT COLLATE JETDATE
);
