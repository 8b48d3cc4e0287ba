/*
 * Judges from the machine's own network interfaces whether a connection is possible, without
 * contacting a server; a forced answer goes before that.
 */
#include "Connectivity.h"

#include <QNetworkInterface>

namespace orvane {

namespace {
std::optional<bool> forcedAnswer;
}

bool Connectivity::isConnected() {
    if (forcedAnswer)
        return *forcedAnswer;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // An empty list counts as connected, so callers are not held back where the state is unknown.
    if (interfaces.isEmpty())
        return true; // the platform lists nothing: it cannot tell
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // One address that reaches beyond this machine and its local link is enough.
            if (!ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal())
                return true;
        }
    }
    return false;
}

void Connectivity::forceForTests(std::optional<bool> answer) {
    forcedAnswer = answer;
}

} // namespace orvane
