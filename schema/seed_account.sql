-- Rows every delivered base and account-set database holds.

-- Customer kinds (dictionary category 15): not maintained by any form, so
-- they come with the database. The counter row keeps later dictionary
-- entries from reusing their keys.
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK)
VALUES ('00000001', '15', '集团客户', '1', '0', '');
INSERT INTO T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK)
VALUES ('00000002', '15', '个人客户', '1', '0', '');

INSERT INTO DH (tableName, dh) VALUES ('T_DIC_M', '00000002');
