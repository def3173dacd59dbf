#pragma once
#include <QObject>

namespace qxd {

// Turns SIGTERM and SIGINT into a Qt signal on the thread that created this
// object (through a pipe, since almost nothing is safe inside a signal handler).
// One instance per process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    bool isValid() const { return m_valid; }

Q_SIGNALS:
    void stopRequested(int signalNumber);

private:
    bool m_valid = false;
};

} // namespace qxd
