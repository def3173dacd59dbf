#pragma once
// Several clients saving at once, each in its own thread with its own
// connection, for a fixed time: how many saves went through and how long each took.
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <vector>

struct SaveTotals {
    int saves = 0;
    int failures = 0;
    double seconds = 0;
    QList<double> latencyMs;
    QStringList firstErrors;

    double perSecond() const { return seconds > 0 ? double(saves) / seconds : 0; }
};

// Makes one save numbered n (from 0 for each client); false with *error set on failure.
using Saver = std::function<bool(int n, QString* error)>;

// Runs `clients` threads for `seconds`. Each calls `connectClient` in its own
// thread (so that the connection belongs to that thread) and saves until
// stopped. The clock starts once every client has connected: a login's
// password hash is costly on purpose and is no part of a save.
inline SaveTotals runConcurrentSaves(int clients, int seconds, const std::function<Saver()>& connectClient)
{
    std::vector<SaveTotals> results(static_cast<size_t>(clients));
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<bool> stop { false };
    std::atomic<bool> go { false };
    std::latch connected(clients);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            SaveTotals& result = results[size_t(c)];
            const Saver save = connectClient();
            connected.count_down();
            while (!go.load())
                QThread::usleep(100);
            QElapsedTimer timer;
            for (int n = 0; !stop.load(); ++n) {
                timer.start();
                QString error;
                if (save(n, &error)) {
                    ++result.saves;
                    result.latencyMs.append(double(timer.nsecsElapsed()) / 1e6);
                } else if (++result.failures <= 3) {
                    result.firstErrors.append(error);
                }
            }
        }));
    }
    for (auto& thread : threads)
        thread->start();
    connected.wait();
    QElapsedTimer wall;
    wall.start();
    go.store(true);
    QThread::sleep(seconds);
    stop.store(true);
    for (auto& thread : threads)
        thread->wait();
    SaveTotals total;
    total.seconds = double(wall.nsecsElapsed()) / 1e9;
    for (const SaveTotals& r : results) {
        total.saves += r.saves;
        total.failures += r.failures;
        total.latencyMs += r.latencyMs;
        total.firstErrors += r.firstErrors;
    }
    return total;
}
