// Waits for a condition while the event loop runs (never a fixed time): at most 500 turns of
// 10 ms; true when the condition holds.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

inline bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}
