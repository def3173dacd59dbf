-- The operation-log database.

-- One row per logged operation; NO orders the rows, newest last.
CREATE TABLE LogFile (
    NO       INTEGER PRIMARY KEY AUTOINCREMENT,
    Time_CZ  DATETEXT COLLATE JETDATE,
    Table_CZ TEXT COLLATE NOCASE,
    Person   TEXT COLLATE NOCASE,
    Ting     TEXT COLLATE NOCASE,
    Computer TEXT COLLATE NOCASE,
    Remark   TEXT COLLATE NOCASE
);
