// The guide-step queue under any order of pushes, pops, trims and clears: never beyond its
// bound, oldest first, the newest kept when full, every drop counted (against a plain model).
#include "fuzz_check.h"
#include "step_queue.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t bound = input.ConsumeIntegralInRange<std::size_t>(0, 20);
    StepQueue queue(bound);
    const std::size_t effectiveBound = bound == 0 ? 1 : bound; // a queue holds at least one step
    FUZZ_CHECK(queue.bound() == effectiveBound, "bound");

    std::deque<double> model;
    long dropped = 0;
    double next = 0;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1:
        case 2: { // pushes come most often
            queue.push({next, -next});
            model.push_back(next++);
            if (model.size() > effectiveBound) {
                model.pop_front();
                ++dropped;
            }
            break;
        }
        case 3: {
            const std::optional<QueuedStep> step = queue.pop();
            FUZZ_CHECK(step.has_value() == !model.empty(), "pop");
            if (step) {
                FUZZ_CHECK(step->dx == model.front() && step->dy == -model.front(), "oldest first");
                model.pop_front();
            }
            break;
        }
        case 4: {
            const std::size_t discarded = queue.keepNewestOnly();
            FUZZ_CHECK(discarded == (model.size() > 1 ? model.size() - 1 : 0), "keepNewestOnly");
            if (model.size() > 1)
                model.erase(model.begin(), model.end() - 1);
            break;
        }
        default:
            queue.clear();
            model.clear();
            break;
        }
        FUZZ_CHECK(queue.size() == model.size() && queue.size() <= effectiveBound, "size");
        FUZZ_CHECK(queue.dropped() == dropped, "dropped");
    }
    return 0;
}
