#pragma once
// The stages of a sales opportunity: dictionary category "29" in the
// dictionary's order, each with the probability in percent that its
// N_REMARK gives.
#include <QList>
#include <QString>

#include <optional>

namespace qxd {

struct OpportunityStage {
    QString name; // N_DIC_INFO
    // N_REMARK when it is a number; a stage without one has no probability.
    std::optional<QString> probability;
};

// Throws DataError when the server cannot read them.
QList<OpportunityStage> opportunityStages();

// The stage called `name` (compared as the database compares texts); null when none is.
const OpportunityStage* findStage(const QList<OpportunityStage>& stages, const QString& name);

} // namespace qxd
