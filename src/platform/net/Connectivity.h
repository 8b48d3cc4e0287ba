#pragma once

#include <optional>

namespace orvane {

// Whether the machine has a working network connection. When the platform cannot tell, it counts
// as connected, so that a failing check never stops a sign-in that would have worked.
class Connectivity {
public:
    static bool isConnected();
    // Tests decide the answer; std::nullopt returns to the real check.
    static void forceForTests(std::optional<bool> answer);
};

} // namespace orvane
