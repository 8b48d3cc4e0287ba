#include "KeyStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace orvane {

namespace {

// Runs one job to its end or the time-out. The job deletes itself when it finishes, also after a time-out,
// so a keyring that answers late finds no one waiting and nothing freed under it.
KeyStore::Answer run(QKeychain::Job* job, std::chrono::milliseconds timeout,
                     const std::function<QString(QKeychain::Job*)>& takeSecret) {
    // Never the plain-file fallback QtKeychain offers: the key goes into the keyring or nowhere.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    KeyStore::Answer answer;
    bool finished = false;
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        switch (done->error()) {
        case QKeychain::NoError:
            answer.status = KeyStore::Status::Ok;
            if (takeSecret)
                answer.secret = takeSecret(done);
            break;
        case QKeychain::EntryNotFound:
            answer.status = KeyStore::Status::NotFound;
            break;
        default:
            answer.status = KeyStore::Status::Unavailable;
            answer.error = done->errorString();
            break;
        }
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec();
    if (!finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        answer.status = KeyStore::Status::Unavailable;
        answer.error = QStringLiteral("The system keyring did not answer within %1 seconds.")
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    }
    if (answer.error.isEmpty() && answer.status == KeyStore::Status::Unavailable)
        answer.error = QStringLiteral("The system keyring could not be used.");
    return answer;
}

} // namespace

KeyStore::KeyStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

KeyStore::Answer KeyStore::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return run(job, m_timeout,
               [](QKeychain::Job* done) { return static_cast<QKeychain::ReadPasswordJob*>(done)->textData(); });
}

KeyStore::Answer KeyStore::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return run(job, m_timeout, {});
}

KeyStore::Answer KeyStore::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return run(job, m_timeout, {});
}

} // namespace orvane
