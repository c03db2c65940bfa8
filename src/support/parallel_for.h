#pragma once

// Runs a loop over many items on the machine's threads: the range is cut
// into one piece per thread, and each piece runs on a thread of its own
// (the caller's thread takes the first). For work whose items are
// independent of each other; `body` must not throw.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace tagmend {

// Calls `body(begin, end)` for pieces that together cover 0 to `count`, at
// least `leastPerThread` items each, and returns when all have ended. A
// small count runs on the caller's thread alone.
template <typename Body>
void ParallelFor(std::size_t count, std::size_t leastPerThread, Body&& body) {
  const std::size_t threads = std::clamp<std::size_t>(
      std::thread::hardware_concurrency(), 1,
      std::max<std::size_t>(1,
                            count / std::max<std::size_t>(1, leastPerThread)));
  if (threads <= 1) {
    body(std::size_t{0}, count);
    return;
  }
  const std::size_t step = (count + threads - 1) / threads;
  std::vector<std::thread> workers;
  for (std::size_t begin = step; begin < count; begin += step) {
    workers.emplace_back([&body, begin, end = std::min(count, begin + step)] {
      body(begin, end);
    });
  }
  body(std::size_t{0}, std::min(count, step));
  for (std::thread& worker : workers) {
    worker.join();
  }
}

}  // namespace tagmend
