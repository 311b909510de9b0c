// A library built without container checks, for the tests of the checked build.
#pragma once

namespace ContainerProbe {

// Indexes an array of its own at -1 and answers whether the range guard threw; nothing escapes.
bool IndexMinusOneThrows();

} // namespace ContainerProbe
