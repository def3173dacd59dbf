#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace qxd {

class ClientDataSet;

// While a large result arrives in parts: once it has taken longer than a
// moment, a modal progress with the rows read so far and "停止读取", which
// asks the server for no more rows (the rows that came stay). Only the
// progress takes input meanwhile; windows repaint.
class ArrivalProgress : public QObject {
    Q_OBJECT
public:
    explicit ArrivalProgress(QWidget* owner);
    ~ArrivalProgress() override;

    static constexpr int kDelayMs = 1000;
    void setDelay(int ms) { m_delayMs = ms; } // from the first part to the progress showing

    // After each part that came ahead of the end.
    void partArrived(ClientDataSet* dataSet);
    // The open has returned (or the data set was reset).
    void finish();

private:
    QWidget* m_owner;
    int m_delayMs = kDelayMs;
    QElapsedTimer m_since;
    QPointer<QProgressDialog> m_dialog;
    QPointer<ClientDataSet> m_dataSet;
};

} // namespace qxd
