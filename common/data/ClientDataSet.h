#pragma once
#include "common/core/RowSet.h"
#include "common/core/RowStore.h"
#include "common/net/RemoteConnection.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

namespace qxd {

class ClientDataSet;

// One column of the current row of a ClientDataSet.
class Field {
public:
    Field(ClientDataSet* dataSet, int column)
        : m_dataSet(dataSet)
        , m_column(column)
    {
    }
    QString FieldName() const;
    FieldType DataType() const;
    QVariant Value() const; // null QVariant for NULL
    bool IsNull() const;
    // Numbers in the general form with at most 15 significant digits, dates as
    // 'yyyy-mm-dd' or 'yyyy-mm-dd hh:nn:ss', yes/no as "True"/"False", NULL as "".
    QString AsString() const;
    qint64 AsInteger() const; // 0 for NULL or a text that is not a number
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const; // invalid for NULL or a text that is not a date
    // Local edits (the data set must be in its edit or insert state).
    void setValue(const QVariant& value);
    void setAsString(const QString& text) { setValue(text); }

private:
    ClientDataSet* m_dataSet;
    int m_column;
};

// The client-side data set: a command text sent to a provider of this client's
// server object (or of a local database, DataConnection.h), and the rows that came back, with a current row.
// Errors are thrown as DataError (ConnectionLostError when the connection broke).
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit ClientDataSet(const QString& name = {}, QObject* parent = nullptr);

    void setRemoteServer(DataConnection* connection) { m_connection = connection; }
    DataConnection* remoteServer() const { return m_connection; }
    void setProviderName(const QString& provider) { m_provider = provider; }
    QString providerName() const { return m_provider; }
    void setCommandText(const QString& sql) { m_commandText = sql; }
    QString commandText() const { return m_commandText; }

    // Runs the command text as a query. Returns when every row is there; a
    // large result that comes in parts signals rowsArriving() after each part.
    void Open();
    // While a large result arrives (from a rowsArriving() handler): asks the
    // server for no more rows. Open() then returns with the rows that came,
    // and isIncomplete() is true when the result really was cut short.
    void stopArriving() { m_stopWanted = true; }
    bool isIncomplete() const { return m_incomplete; }
    void Execute(); // runs the command text as a statement
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Fills the data set with rows held in the client (no server involved).
    void loadRows(RowSet rows);
    const QList<Column>& columns() const { return m_rows.columns(); }
    int columnIndex(const QString& name) const { return m_rows.columnIndex(name); } // -1 when absent
    RowSet toRowSet() const { return m_rows.toRowSet(); } // a copy of every row as values

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_rows.rowCount() == 0; }
    int RecordCount() const { return int(m_rows.rowCount()); }
    int currentRow() const { return m_row; } // 0-based, -1 when empty
    void setCurrentRow(int row);
    bool Locate(const QString& field, const QVariant& value, LocateOptions options = {});

    int FieldCount() const { return int(m_rows.columns().size()); }
    Field Fields(int column) { return Field(this, column); }
    Field FieldByName(const QString& name); // throws DataError for an unknown field
    bool hasField(const QString& name) const { return m_rows.columnIndex(name) >= 0; }
    QVariant value(int row, int column) const;

    // Local edits of the rows held in the client.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Sorts the rows held in the client by one column (grids sort locally).
    void sortBy(int column, Qt::SortOrder order);

Q_SIGNALS:
    void dataReset(); // opened, closed, reloaded or sorted
    // While Open() waits for the rest of a large result: the rows so far can
    // be read (RecordCount(), value()), nothing else; no server call may be made.
    void rowsArriving();
    void currentRowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);

private:
    friend class Field;
    DataConnection* connection() const;
    [[noreturn]] void raise(const QString& message) const;
    void setBuffered(int column, const QVariant& value);
    QVariant current(int column) const;
    void moveTo(int row);
    void browseLoaded();

    QPointer<DataConnection> m_connection;
    QString m_provider;
    QString m_commandText;
    RowStore m_rows;
    State m_state = State::Inactive;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    Row m_buffer; // the row being edited or inserted
    bool m_stopWanted = false;
    bool m_incomplete = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::LocateOptions)

// The three functions every form uses to run SQL through a data set.
void SetSQLText(ClientDataSet& dataSet, const QString& sql); // close; set the command text
void OpenSQLText(ClientDataSet& dataSet, const QString& sql); // set; open; first row
void ExecSQLText(ClientDataSet& dataSet, const QString& sql); // set; execute

} // namespace qxd
