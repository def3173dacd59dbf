/*
 * Reads the entry texts of one T_DIC_M category through a data set of its own, in
 * dictionaryOrder(), and loads them into a list box while keeping the text the box showed.
 */
#include "client/customers/DictionaryLists.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

#include <QComboBox>

namespace qxd {

QStringList dictionaryEntries(const QString& categoryKey)
{
    // A data set of its own: the shared ones may be in use by the calling form.
    ClientDataSet entries;
    frmDataModule->attach(&entries, ProviderName);
    OpenSQLText(entries,
        QStringLiteral("select N_DIC_INFO from T_DIC_M where N_KEY_FK = %1").arg(sqlQuote(categoryKey))
            + dictionaryOrder());
    QStringList texts;
    for (; !entries.Eof(); entries.Next())
        texts << entries.Fields(0).AsString();
    return texts;
}

void fillDictionaryBox(QComboBox* box, const QString& categoryKey)
{
    const QStringList entries = dictionaryEntries(categoryKey);
    // The shown text is taken before clear(), which would empty it.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(entries);
    // An editable box gets no selected item and its old text back, so a value that is not among
    // the entries survives; a fixed box selects the matching entry, or none when findText gives
    // -1.
    if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(shown);
    } else {
        box->setCurrentIndex(box->findText(shown));
    }
}

} // namespace qxd
