-- Database of the manufacturing host: the base data that the manufacturing
-- plug-in keeps (items, categories, bills of materials, process flows, type
-- tables), its operation log, the numbering counters and the staff table.
--
-- Type conventions as in account.sql. The database itself refuses to delete
-- a row that other rows still use, so the forms only need to report it.

-- Numbering counters: the last number handed out per counter key.
CREATE TABLE DH (
    tableName TEXT COLLATE NOCASE PRIMARY KEY,
    dh        TEXT COLLATE NOCASE
);

-- Operation log of the plug-in, written inside the transaction of the change.
CREATE TABLE T_LOG_M (
    N_LOG_ID    TEXT COLLATE NOCASE PRIMARY KEY,
    N_LOG_ID_FK TEXT COLLATE NOCASE,
    D_TIME      DATETEXT COLLATE JETDATE,
    N_WINDOW    TEXT COLLATE NOCASE,
    N_LOG_M     TEXT COLLATE NOCASE,
    N_TYPE      TEXT COLLATE NOCASE
);

-- Staff of the host. LRYGCODE of items and processes names a YGCODE here;
-- YGQC is the name shown as the entering person and follows YGJC unless it
-- is given a value of its own.
CREATE TABLE JCGL_YGWH (
    YGCODE TEXT COLLATE NOCASE PRIMARY KEY,
    YGJC   TEXT COLLATE NOCASE,
    BMCODE TEXT COLLATE NOCASE,
    YGQC   TEXT COLLATE NOCASE
);

CREATE TRIGGER JCGL_YGWH_YGQC_INSERT AFTER INSERT ON JCGL_YGWH
WHEN NEW.YGQC IS NULL
BEGIN
    UPDATE JCGL_YGWH SET YGQC = NEW.YGJC WHERE YGCODE = NEW.YGCODE;
END;

CREATE TRIGGER JCGL_YGWH_YGQC_UPDATE AFTER UPDATE OF YGJC ON JCGL_YGWH
WHEN OLD.YGQC IS OLD.YGJC AND NEW.YGQC IS OLD.YGQC
BEGIN
    UPDATE JCGL_YGWH SET YGQC = NEW.YGJC WHERE YGCODE = NEW.YGCODE;
END;

-- Item master: products (WZZL 'cp'/'CP') and materials ('wl'/'WL').
-- Bill-of-materials lines refer to an item by its internal key ID.
CREATE TABLE JCGL_WZWH (
    WZCODE   TEXT COLLATE NOCASE PRIMARY KEY,
    WZMC     TEXT COLLATE NOCASE,
    TZH      TEXT COLLATE NOCASE,
    WZCZ     TEXT COLLATE NOCASE,
    WZGG     TEXT COLLATE NOCASE,
    WZXH     TEXT COLLATE NOCASE,
    WZDW     TEXT COLLATE NOCASE,
    WZDJ     REAL,
    CPL      REAL,
    ZGKC     INTEGER,
    ZDKC     INTEGER,
    AQKC     INTEGER,
    LRYGCODE TEXT COLLATE NOCASE,
    LRRQ     DATETEXT COLLATE JETDATE,
    WZBZH    TEXT COLLATE NOCASE,
    WZLBCODE TEXT COLLATE NOCASE,
    WZZL     TEXT COLLATE NOCASE,
    ID       TEXT COLLATE NOCASE UNIQUE,
    CKYGCODE TEXT COLLATE NOCASE,
    ZJLBCODE TEXT COLLATE NOCASE,
    CKCODE   TEXT COLLATE NOCASE
);

-- Product and material categories: trees under the parent codes "CPLB"
-- and "WLLB".
CREATE TABLE JCGL_WZLBWH (
    WZLBCODE   TEXT COLLATE NOCASE PRIMARY KEY,
    WZLBMC     TEXT COLLATE NOCASE,
    PARENTCODE TEXT COLLATE NOCASE
);

-- Process categories: a tree under the parent code "GYLB".
CREATE TABLE JCGL_GYLBWH (
    GYLBCODE   TEXT COLLATE NOCASE PRIMARY KEY,
    GYLBMC     TEXT COLLATE NOCASE,
    PARENTCODE TEXT COLLATE NOCASE
);

-- Processing steps. Bill-of-materials process lines refer to a step by ID;
-- the machine code and name are copies taken from JCGL_JTSBWH.
CREATE TABLE JCGL_GYLCWH (
    GYCODE   TEXT COLLATE NOCASE PRIMARY KEY,
    GYMC     TEXT COLLATE NOCASE,
    JGFY     REAL,
    JTSBCODE TEXT COLLATE NOCASE,
    JTSBMC   TEXT COLLATE NOCASE,
    JTBZCL   REAL,
    RYBZCL   REAL,
    BZH      TEXT COLLATE NOCASE,
    LRYGCODE TEXT COLLATE NOCASE,
    LRYGMC   TEXT COLLATE NOCASE,
    LRRQ     DATETEXT COLLATE JETDATE,
    GYLBCODE TEXT COLLATE NOCASE,
    ID       TEXT COLLATE NOCASE UNIQUE
);

-- Bill-of-materials headers: at most one per product (CPCODE = WZCODE).
CREATE TABLE JCGL_BOMZB (
    BOMCODE TEXT COLLATE NOCASE PRIMARY KEY,
    CPCODE  TEXT COLLATE NOCASE UNIQUE
);

-- Component lines of a bill, numbered within the bill. WLCODE is the
-- component's ID in JCGL_WZWH.
CREATE TABLE JCGL_BOMMX1 (
    NUM     INTEGER,
    WLCODE  TEXT COLLATE NOCASE,
    XQ_NUM  REAL,
    SHL     REAL,
    BOMCODE TEXT COLLATE NOCASE,
    PRIMARY KEY (BOMCODE, NUM)
);

-- Process lines of a bill, numbered within the bill. GYCODE is the process's
-- ID in JCGL_GYLCWH.
CREATE TABLE JCGL_BOMMX2 (
    NUM     INTEGER,
    GYCODE  TEXT COLLATE NOCASE,
    GYSX    INTEGER,
    JTBZCL  REAL,
    RYBZCL  REAL,
    JGFY    REAL,
    BOMCODE TEXT COLLATE NOCASE,
    PRIMARY KEY (BOMCODE, NUM)
);

-- Plan types.
CREATE TABLE JCGL_JHLXWH (
    JHLXCODE TEXT COLLATE NOCASE PRIMARY KEY,
    JHLXMC   TEXT COLLATE NOCASE,
    BZH      TEXT COLLATE NOCASE
);

-- Machines; processes copy their code and name.
CREATE TABLE JCGL_JTSBWH (
    JTSBCODE TEXT COLLATE NOCASE PRIMARY KEY,
    JTSBMC   TEXT COLLATE NOCASE,
    BZH      TEXT COLLATE NOCASE
);

-- Demand types.
CREATE TABLE JCGL_XQLXWH (
    XQLXCODE TEXT COLLATE NOCASE PRIMARY KEY,
    XQLXMC   TEXT COLLATE NOCASE,
    BZH      TEXT COLLATE NOCASE
);

-- Forecast types.
CREATE TABLE JCGL_YCLXWH (
    YCLXCODE TEXT COLLATE NOCASE PRIMARY KEY,
    YCLXMC   TEXT COLLATE NOCASE,
    BZH      TEXT COLLATE NOCASE
);

-- Deletes that would leave rows pointing at nothing are refused.

CREATE TRIGGER JCGL_WZLBWH_DELETE_ITEMS BEFORE DELETE ON JCGL_WZLBWH
WHEN EXISTS (SELECT 1 FROM JCGL_WZWH WHERE JCGL_WZWH.WZLBCODE = OLD.WZLBCODE)
BEGIN
    SELECT RAISE(ABORT, '该类别下还有产品或物料，不能删除！');
END;

CREATE TRIGGER JCGL_WZLBWH_DELETE_CHILDREN BEFORE DELETE ON JCGL_WZLBWH
WHEN EXISTS (SELECT 1 FROM JCGL_WZLBWH AS C WHERE C.PARENTCODE = OLD.WZLBCODE)
BEGIN
    SELECT RAISE(ABORT, '该类别下还有子类别，不能删除！');
END;

CREATE TRIGGER JCGL_GYLBWH_DELETE_PROCESSES BEFORE DELETE ON JCGL_GYLBWH
WHEN EXISTS (SELECT 1 FROM JCGL_GYLCWH WHERE JCGL_GYLCWH.GYLBCODE = OLD.GYLBCODE)
BEGIN
    SELECT RAISE(ABORT, '该类别下还有工艺，不能删除！');
END;

CREATE TRIGGER JCGL_GYLBWH_DELETE_CHILDREN BEFORE DELETE ON JCGL_GYLBWH
WHEN EXISTS (SELECT 1 FROM JCGL_GYLBWH AS C WHERE C.PARENTCODE = OLD.GYLBCODE)
BEGIN
    SELECT RAISE(ABORT, '该类别下还有子类别，不能删除！');
END;

-- An item is used by a bill as its product, or as a component (lines hold
-- the item's ID; a line holding its code is counted too).
CREATE TRIGGER JCGL_WZWH_DELETE_BOM BEFORE DELETE ON JCGL_WZWH
WHEN EXISTS (SELECT 1 FROM JCGL_BOMZB WHERE JCGL_BOMZB.CPCODE = OLD.WZCODE)
BEGIN
    SELECT RAISE(ABORT, '该产品存在相应的BOM，不能删除！');
END;

CREATE TRIGGER JCGL_WZWH_DELETE_COMPONENT BEFORE DELETE ON JCGL_WZWH
WHEN EXISTS (SELECT 1 FROM JCGL_BOMMX1
             WHERE JCGL_BOMMX1.WLCODE = OLD.ID OR JCGL_BOMMX1.WLCODE = OLD.WZCODE)
BEGIN
    SELECT RAISE(ABORT, '该物资已用于BOM明细，不能删除！');
END;

CREATE TRIGGER JCGL_GYLCWH_DELETE_BOM BEFORE DELETE ON JCGL_GYLCWH
WHEN EXISTS (SELECT 1 FROM JCGL_BOMMX2
             WHERE JCGL_BOMMX2.GYCODE = OLD.ID OR JCGL_BOMMX2.GYCODE = OLD.GYCODE)
BEGIN
    SELECT RAISE(ABORT, '该工艺已用于BOM，不能删除！');
END;

CREATE TRIGGER JCGL_BOMZB_DELETE_LINES BEFORE DELETE ON JCGL_BOMZB
WHEN EXISTS (SELECT 1 FROM JCGL_BOMMX1 WHERE JCGL_BOMMX1.BOMCODE = OLD.BOMCODE)
  OR EXISTS (SELECT 1 FROM JCGL_BOMMX2 WHERE JCGL_BOMMX2.BOMCODE = OLD.BOMCODE)
BEGIN
    SELECT RAISE(ABORT, '该BOM还有物料或工艺明细，请先删除明细！');
END;

-- Bill headers with their product's data. NUM1 is the header's serial number.
CREATE VIEW JCGL_BOMZB_V AS
SELECT B.BOMCODE AS BOMCODE,
       B.rowid   AS NUM1,
       B.CPCODE  AS CPCODE,
       P.WZMC    AS CPMC,
       P.TZH     AS TZH,
       P.WZGG    AS CPGG,
       P.WZXH    AS CPXH,
       P.CPL     AS CPL,
       P.WZZL    AS WZZL
FROM JCGL_BOMZB AS B
LEFT JOIN JCGL_WZWH AS P ON P.WZCODE = B.CPCODE;

-- Component lines with their item's data. Quantity and loss rate can be
-- changed through the view and new lines inserted through it; lines are
-- deleted from JCGL_BOMMX1 itself, so rows a form drops from a local copy of
-- this view never reach the database.
CREATE VIEW JCGL_BOMWZ_V AS
SELECT M.NUM     AS NUM,
       M.BOMCODE AS BOMCODE,
       W.WZCODE  AS WZCODE,
       W.WZMC    AS WZMC,
       W.TZH     AS TZH,
       M.XQ_NUM  AS XQ_NUM,
       M.SHL     AS SHL,
       W.WZGG    AS WZGG,
       W.WZXH    AS WZXH,
       W.WZCZ    AS WZCZ,
       W.WZDW    AS WZDW,
       W.WZDJ    AS WZDJ,
       W.WZZL    AS WZZL,
       M.WLCODE  AS ID,
       M.NUM     AS NUM2
FROM JCGL_BOMMX1 AS M
LEFT JOIN JCGL_WZWH AS W ON W.ID = M.WLCODE;

-- A new line takes the item's ID (looked up by code when only the code is
-- given) and the next free line number of its bill when it brings none.
CREATE TRIGGER JCGL_BOMWZ_V_INSERT INSTEAD OF INSERT ON JCGL_BOMWZ_V
BEGIN
    INSERT INTO JCGL_BOMMX1 (NUM, WLCODE, XQ_NUM, SHL, BOMCODE)
    VALUES (COALESCE(NEW.NUM, NEW.NUM2,
                     (SELECT IFNULL(MAX(NUM), 0) + 1 FROM JCGL_BOMMX1
                      WHERE BOMCODE = NEW.BOMCODE)),
            COALESCE(NEW.ID, (SELECT ID FROM JCGL_WZWH WHERE WZCODE = NEW.WZCODE)),
            NEW.XQ_NUM, NEW.SHL, NEW.BOMCODE);
END;

CREATE TRIGGER JCGL_BOMWZ_V_UPDATE INSTEAD OF UPDATE ON JCGL_BOMWZ_V
BEGIN
    UPDATE JCGL_BOMMX1 SET XQ_NUM = NEW.XQ_NUM, SHL = NEW.SHL
    WHERE BOMCODE = OLD.BOMCODE AND NUM = OLD.NUM;
END;

-- Process lines with their process's data. GYCODE is the process code users
-- see, ID the process's internal key that the line stores. Order, fee and
-- standard outputs are the line's own and can be changed through the view;
-- as with components, lines are inserted here but deleted in JCGL_BOMMX2.
CREATE VIEW JCGL_BOMGY_V AS
SELECT L.NUM      AS NUM,
       L.GYSX     AS GYSX,
       L.BOMCODE  AS BOMCODE,
       G.GYCODE   AS GYCODE,
       G.GYMC     AS GYMC,
       L.JGFY     AS JGFY,
       L.JTBZCL   AS JTBZCL,
       L.RYBZCL   AS RYBZCL,
       G.JTSBCODE AS JTSBCODE,
       G.JTSBMC   AS JTSBMC,
       L.GYCODE   AS ID
FROM JCGL_BOMMX2 AS L
LEFT JOIN JCGL_GYLCWH AS G ON G.ID = L.GYCODE;

CREATE TRIGGER JCGL_BOMGY_V_INSERT INSTEAD OF INSERT ON JCGL_BOMGY_V
BEGIN
    INSERT INTO JCGL_BOMMX2 (NUM, GYCODE, GYSX, JTBZCL, RYBZCL, JGFY, BOMCODE)
    VALUES (COALESCE(NEW.NUM,
                     (SELECT IFNULL(MAX(NUM), 0) + 1 FROM JCGL_BOMMX2
                      WHERE BOMCODE = NEW.BOMCODE)),
            COALESCE(NEW.ID, (SELECT ID FROM JCGL_GYLCWH WHERE GYCODE = NEW.GYCODE)),
            NEW.GYSX, NEW.JTBZCL, NEW.RYBZCL, NEW.JGFY, NEW.BOMCODE);
END;

CREATE TRIGGER JCGL_BOMGY_V_UPDATE INSTEAD OF UPDATE ON JCGL_BOMGY_V
BEGIN
    UPDATE JCGL_BOMMX2
    SET GYSX = NEW.GYSX, JGFY = NEW.JGFY, JTBZCL = NEW.JTBZCL, RYBZCL = NEW.RYBZCL
    WHERE BOMCODE = OLD.BOMCODE AND NUM = OLD.NUM;
END;

-- The component lines by item code: which items each bill uses, and the line
-- numbers taken so far (NUM2). The spreadsheet import numbers new lines after
-- these and skips items already in the bill; an item listed here is in use.
CREATE VIEW JSGL_BOMMXB AS
SELECT M.BOMCODE AS BOMCODE,
       COALESCE(W.WZCODE, M.WLCODE) COLLATE NOCASE AS WLCODE,
       M.NUM     AS NUM2
FROM JCGL_BOMMX1 AS M
LEFT JOIN JCGL_WZWH AS W ON W.ID = M.WLCODE;

CREATE VIEW JSGL_BOMMXB_V AS
SELECT BOMCODE, WLCODE, NUM2 FROM JSGL_BOMMXB;

-- Every product with every component of its bill: products list their
-- materials, materials the products that use them. TZH is the product's
-- drawing number, WLTZH the component's.
CREATE VIEW JCGL_BOM_V AS
SELECT B.BOMCODE AS BOMCODE,
       B.rowid   AS NUM1,
       B.CPCODE  AS CPCODE,
       P.WZMC    AS CPMC,
       P.TZH     AS TZH,
       P.WZGG    AS CPGG,
       P.WZXH    AS CPXH,
       P.CPL     AS CPL,
       M.NUM     AS NUM2,
       M.WLCODE  AS WLCODE,
       W.WZCODE  AS WZCODE,
       W.WZMC    AS WZMC,
       W.TZH     AS WLTZH,
       W.WZGG    AS WZGG,
       W.WZXH    AS WZXH,
       W.WZCZ    AS WZCZ,
       W.WZDW    AS WZDW,
       W.WZDJ    AS WZDJ,
       M.XQ_NUM  AS XQ_NUM,
       M.SHL     AS SHL,
       W.WZZL    AS WZZL
FROM JCGL_BOMZB AS B
JOIN JCGL_BOMMX1 AS M ON M.BOMCODE = B.BOMCODE
LEFT JOIN JCGL_WZWH AS P ON P.WZCODE = B.CPCODE
LEFT JOIN JCGL_WZWH AS W ON W.ID = M.WLCODE;
