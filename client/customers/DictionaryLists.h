#pragma once
// The list entries of the dictionary T_DIC_M by category, as the customer
// forms offer them in their (editable) list boxes.
//
//     fillDictionaryBox(ComboBoxLevel, DictionaryKey::Level);
#include <QString>
#include <QStringList>

class QComboBox;

namespace qxd {

// The category keys (N_KEY_FK) of T_DIC_M.
namespace DictionaryKey {
inline const QString Source = QStringLiteral("30"); // 客户来源
inline const QString Level = QStringLiteral("16"); // 客户级别
inline const QString State = QStringLiteral("17"); // 客户状态
inline const QString Stage = QStringLiteral("18"); // 客户阶段
inline const QString Industry = QStringLiteral("19"); // 行业性质
inline const QString Nature = QStringLiteral("20"); // 企业性质
inline const QString OpportunityStage = QStringLiteral("29"); // 销售机会阶段; N_REMARK holds the probability
inline const QString CustomerKind = QStringLiteral("15"); // 客户类型, delivered with the database
} // namespace DictionaryKey

// The order of a category's entries: the places the user gave them (I_ORDEY,
// "000001" on), entries never moved after them in the order they were added.
inline QString dictionaryOrder()
{
    return QStringLiteral(" order by I_ORDEY = '0', I_ORDEY, N_DIC_MR_ID");
}

// The entries (N_DIC_INFO) of one category in their order.
// Throws DataError when the server cannot read them.
QStringList dictionaryEntries(const QString& categoryKey);

// Replaces the list of `box` with the entries of the category; the text
// shown in the box stays as it was. Throws DataError (the box is unchanged).
void fillDictionaryBox(QComboBox* box, const QString& categoryKey);

} // namespace qxd
