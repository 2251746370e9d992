#pragma once

// The process-wide depth step held for one test: whatever the test does to it (directly, or
// through the depth options of a window), the step the scope found is back when the scope ends,
// however the test ends.

#include "colormodel/modcolor.h"

#include <cstdint>

namespace tintwell::testing {

class DepthScope
{
public:
    /// Keeps the step as it is; puts it back at the end.
    DepthScope() = default;
    /// Sets step (1, 8 or 51) for the scope's life.
    explicit DepthScope(std::int16_t step) { modColor::DepthStep = step; }
    ~DepthScope() { modColor::DepthStep = m_found; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    std::int16_t m_found = modColor::DepthStep;
};

} // namespace tintwell::testing
