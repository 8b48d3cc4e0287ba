#pragma once

#include "platform/HttpClient.h"

namespace orvane {

// Shows the wait cursor over the window while a request is in flight.
class BusyIndicator : public HttpProgressObserver {
public:
    void requestStarted() override;
    void requestProgress(qint64 bytesDone, qint64 bytesTotal) override;
    void requestFinished() override;
    bool cancelRequested() override { return false; }

private:
    int m_depth = 0;
};

} // namespace orvane
