#pragma once

#include <QWidget>

namespace orvane::test {

// A part of a window by the name the window gives it (Grid1, txtTitle, ...), wherever it sits; a missing part
// stops the test run with its name.
template <typename T> T* part(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no part named %s", name);
    return found;
}

} // namespace orvane::test
