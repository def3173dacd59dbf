-- Indexes for the statements of the customer and sales statistics.
-- Every statement here is CREATE INDEX IF NOT EXISTS: the engine runs this script
-- each time it opens an account database, so older books get the indexes too.

-- New customers counted over a range of registration dates.
CREATE INDEX IF NOT EXISTS T_KH_INFO_R_DATE ON T_KH_INFO (D_R_DATE);
-- Sales over a range of dates, summed per customer without reading the rows.
CREATE INDEX IF NOT EXISTS T_KH_XS_DATE_KH ON T_KH_XS (D_DATE_S, N_KH_ID_FK, N_S_MONEY);
-- The all-time rankings: one pass over the customers in key order.
CREATE INDEX IF NOT EXISTS T_KH_XS_KH_MONEY ON T_KH_XS (N_KH_ID_FK, N_S_MONEY, N_F_MONEY, N_YH_MONEY, N_QF_MONEY);
-- Quantities of a sale's lines, and a customer's lines.
CREATE INDEX IF NOT EXISTS T_KH_CP_XSJL_XS_SL ON T_KH_CP_XSJL (N_XS_ID_FK, N_PRO_SL);
CREATE INDEX IF NOT EXISTS T_KH_CP_XSJL_KH ON T_KH_CP_XSJL (N_KH_ID_FK);
-- A service's lines summed without reading them: the sales analysis's charts.
CREATE INDEX IF NOT EXISTS T_KH_CP_XSJL_PRO_SUMS ON T_KH_CP_XSJL (N_PRO_ID_FK, N_PRO_SL, N_PRO_JE, N_XS_ID_FK);
