#include "frmAccounts.h"
#include "platform/BusyIndicator.h"
#include "platform/HttpClient.h"

namespace orvane {

std::unique_ptr<HttpClient> frmAccounts::newHttpClient() {
    auto client = std::make_unique<HttpClient>(m_settings);
    client->setProgressObserver(m_busy.get());
    return client;
}

} // namespace orvane
