#pragma once

namespace vq::skin {

// A part of the three-part stepper: minus, middle, plus.
enum class StepperPart { minus = -1, middle = 0, plus = 1 };

// The part under horizontal position x of a stepper width points wide: 30 points at each end
// belong to minus and plus.
inline StepperPart stepperPartAt(double x, double width)
{
    if (x < 30) {
        return StepperPart::minus;
    }
    if (x > width - 30) {
        return StepperPart::plus;
    }
    return StepperPart::middle;
}

} // namespace vq::skin
