-- Indexes for the statements of the customer queries and the lost-customer analysis.
-- Every statement here is CREATE INDEX IF NOT EXISTS: the engine runs this script
-- each time it opens an account database, so older books get the indexes too.

-- 客户信息查询 (registration date range) and 客户联系查询 (entry date range).
CREATE INDEX IF NOT EXISTS T_KH_INFO_R_DATE ON T_KH_INFO (D_R_DATE);
CREATE INDEX IF NOT EXISTS T_KH_TOCH_R_DATE ON T_KH_TOCH (D_R_DATE);

-- 流失客户管理: the lost customers, and per salesperson in one ordered pass.
CREATE INDEX IF NOT EXISTS T_KH_INFO_STATE ON T_KH_INFO (N_STATE, N_YWYG_ID);
CREATE INDEX IF NOT EXISTS T_KH_INFO_YWYG ON T_KH_INFO (N_YWYG_ID, N_STATE);

-- The stalled customers: the latest sale with the sales totals, and the latest
-- contact, per customer read from the index alone.
CREATE INDEX IF NOT EXISTS T_KH_XS_KH_DATE ON T_KH_XS (N_KH_ID_FK, D_DATE_S, N_S_MONEY, N_QF_MONEY);
CREATE INDEX IF NOT EXISTS T_KH_TOCH_KH_DATE ON T_KH_TOCH (N_KH_ID, D_T_DATE);
