/*
 * Each reading is a Reading record shared by m_readings, its thread and the call queued back to
 * this object's thread. Two atomic flags link the sides: `stopped` asks the thread to give up,
 * `ended` says that it can be joined without a long wait. The list itself is never touched by the
 * reading threads, so it has no lock.
 */
#include "RowsBehindWindow.h"

#include "platform/db/Database.h"

#include <QPointer>

namespace orvane {

RowsBehindWindow::RowsBehindWindow(QObject* parent) : QObject(parent) {}

RowsBehindWindow::~RowsBehindWindow() {
    stop();
    for (const std::shared_ptr<Reading>& reading : m_readings)
        reading->thread.join();
}

void RowsBehindWindow::stop() {
    for (const std::shared_ptr<Reading>& reading : m_readings)
        reading->stopped = true;
}

// Erasing a Reading whose thread was still joinable would end the program, so the join comes
// first. Readings still running stay listed for a later start() or the destructor.
void RowsBehindWindow::joinEnded() {
    for (auto it = m_readings.begin(); it != m_readings.end();) {
        if ((*it)->ended) {
            (*it)->thread.join();
            it = m_readings.erase(it);
        } else {
            ++it;
        }
    }
}

// Turns false once the thread has ended, which can be before the queued `done` or `failed` has
// run.
bool RowsBehindWindow::reading() const {
    for (const std::shared_ptr<Reading>& reading : m_readings)
        if (!reading->ended && !reading->stopped)
            return true;
    return false;
}

void RowsBehindWindow::start(const QString& path, const QString& password, GridRowBlock block, Read read,
                             Done done, Failed failed) {
    stop();
    joinEnded();
    auto reading = std::make_shared<Reading>();
    m_readings.push_back(reading);
    reading->thread =
        std::thread([this, self = reading, path, password, block = std::move(block), read = std::move(read),
                     done = std::move(done), failed = std::move(failed)]() mutable {
            auto rows = std::make_shared<GridRowBlock>(std::move(block));
            std::exception_ptr error;
            try {
                std::unique_ptr<Database> db = Database::open(path, password);
                // One pass in order: the engine's cache would only hold pages read once.
                db->execute(QStringLiteral("PRAGMA cache_size = -2048"));
                read(*db, *rows, self->stopped);
            } catch (...) {
                // An exception leaving a thread's function would terminate the program, so it
                // travels as a pointer to `failed`.
                error = std::current_exception();
            }
            if (!self->stopped) {
                // Handed over on the window's thread; dropped there if a later start() stopped this reading
                // meanwhile. This object outlives the thread (its destructor joins it).
                QMetaObject::invokeMethod(
                    this,
                    [self, rows, error, done = std::move(done), failed = std::move(failed)] {
                        // A stop() can come after the call was queued, so the flag is checked
                        // again here.
                        if (self->stopped)
                            return;
                        if (error)
                            failed(error);
                        else
                            done(std::move(*rows));
                    },
                    Qt::QueuedConnection);
            }
            self->ended = true;
        });
}

} // namespace orvane
