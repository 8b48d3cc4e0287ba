#pragma once

#include "platform/widgets/GridRowBlock.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace orvane {

class Database;

// Reads a long list's rows into a GridRowBlock on a thread of its own, over a connection of its own to the
// window's file, and hands the block, or the reason the reading failed, to the window's thread. Starting
// a reading stops the ones under way; their results are never handed over.
class RowsBehindWindow : public QObject {
    Q_OBJECT
public:
    // Fills the block from the connection; returns early, rows missing, once `stopped` says so.
    using Read = std::function<void(Database& db, GridRowBlock& block, const std::atomic<bool>& stopped)>;
    using Done = std::function<void(GridRowBlock&& block)>;
    using Failed = std::function<void(std::exception_ptr error)>;

    explicit RowsBehindWindow(QObject* parent = nullptr);
    // Stops every reading and waits for its thread (the thread ends at its next row).
    ~RowsBehindWindow() override;
    RowsBehindWindow(const RowsBehindWindow&) = delete;
    RowsBehindWindow& operator=(const RowsBehindWindow&) = delete;

    // Opens path with password on the new thread and reads through `read` into `block`; `done` or
    // `failed` is called later on this object's thread, unless another start() or the end of this object
    // came first.
    void start(const QString& path, const QString& password, GridRowBlock block, Read read, Done done,
               Failed failed);
    bool reading() const;
    // Stops every reading under way; none of them hands anything over.
    void stop();

private:
    struct Reading {
        std::thread thread;
        std::atomic<bool> stopped{false};
        std::atomic<bool> ended{false};
    };
    void joinEnded();

    std::list<std::shared_ptr<Reading>> m_readings;
};

} // namespace orvane
