#pragma once
// A client data set holding rows and a grid over it, for the grid tests.
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"

#include <QTest>

struct GridFixture {
    qxd::ClientDataSet dataSet;
    qxd::DataGrid grid;

    explicit GridFixture(const qxd::RowSet& rows)
    {
        dataSet.loadRows(rows);
        grid.setDataSet(&dataSet);
    }

    // Shows the grid; false when the window never came up.
    [[nodiscard]] bool show(QSize size = { 600, 300 })
    {
        grid.resize(size);
        grid.show();
        return QTest::qWaitForWindowExposed(&grid);
    }
};
