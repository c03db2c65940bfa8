#pragma once

// The entry point libFuzzer calls, in one place: it hands each input to the
// target's TestOneInput as text. Included by each target's one source file,
// which defines TestOneInput.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tagmend::fuzz {

// Checks what must hold for one input; a broken promise ends the run
// through Require.
void TestOneInput(std::string_view input);

}  // namespace tagmend::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  tagmend::fuzz::TestOneInput(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
