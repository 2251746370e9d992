#pragma once

// Each step of the display refresh and of text entry runs on its own: one that overflows is
// skipped and the next goes on.

#include "colormodel/modcolor.h"

namespace tintwell {

/// Runs step; an OverflowError from it ends just that step.
template <typename Step>
void runStep(Step&& step)
{
    try {
        step();
    } catch (const OverflowError&) {
    }
}

} // namespace tintwell
