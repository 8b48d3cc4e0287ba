/*
 * Gives each caller its own HTTP client, set up with the configured certificates and the window's
 * busy indicator.
 */
#include "frmAccounts.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/BusyIndicator.h"
#include "startup/Settings.h"

namespace orvane {

std::unique_ptr<HttpClient> frmAccounts::newHttpClient() {
    auto client = std::make_unique<HttpClient>(m_settings.trustedCertificates);
    // Passed as a bare pointer, so m_busy must outlive the client's requests.
    client->setProgressObserver(m_busy.get());
    return client;
}

} // namespace orvane
