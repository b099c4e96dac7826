// Wall-clock time as the app sees it: local time expressed as unix seconds.
// The local clock is deliberately not converted to UTC; every stored time and
// every server request uses the same local-time seconds.
#pragma once

#include <cstdint>

namespace brastel {

class Clock {
public:
    virtual ~Clock() = default;
    // Whole seconds since 1970-01-01 00:00:00 of the local wall clock.
    virtual int64_t localUnixSeconds() const = 0;
};

// time() plus the local UTC offset in force at that moment.
class SystemClock final : public Clock {
public:
    int64_t localUnixSeconds() const override;
};

// A clock that only moves when told to; used by tests and the headless driver.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t start = 1700000000) : m_now(start) {}
    int64_t localUnixSeconds() const override { return m_now; }
    void set(int64_t t) { m_now = t; }
    void advance(int64_t seconds) { m_now += seconds; }

private:
    int64_t m_now;
};

} // namespace brastel
