/*
 * Reads the opportunity stages from the dictionary table in dictionary order and finds one by
 * name; findStage is given the list that opportunityStages returns, and its pointer points into
 * that list.
 */
#include "client/sales/OpportunityStages.h"

#include "client/customers/DictionaryLists.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

namespace qxd {

QList<OpportunityStage> opportunityStages()
{
    // A data set of its own: the shared ones may be in use by the calling form.
    ClientDataSet rows;
    frmDataModule->attach(&rows, ProviderName);
    OpenSQLText(rows,
        QStringLiteral("select N_DIC_INFO, N_REMARK from T_DIC_M where N_KEY_FK = %1")
                .arg(sqlQuote(DictionaryKey::OpportunityStage))
            + dictionaryOrder());
    QList<OpportunityStage> stages;
    for (; !rows.Eof(); rows.Next()) {
        OpportunityStage stage { rows.Fields(0).AsString(), std::nullopt };
        const QString remark = rows.Fields(1).AsString().trimmed();
        bool number = false;
        const double percent = remark.toDouble(&number);
        // A remark such as "35" becomes the probability, kept as the trimmed text rather than the
        // parsed number; "120", "-5" or words leave the stage without one.
        if (number && percent >= 0 && percent <= 100)
            stage.probability = remark;
        stages << stage;
    }
    return stages;
}

const OpportunityStage* findStage(const QList<OpportunityStage>& stages, const QString& name)
{
    // The first case-insensitive match wins, so later duplicates are never returned; the pointer
    // is valid only while `stages` lives unchanged.
    for (const OpportunityStage& stage : stages)
        if (stage.name.compare(name, Qt::CaseInsensitive) == 0)
            return &stage;
    return nullptr;
}

} // namespace qxd
