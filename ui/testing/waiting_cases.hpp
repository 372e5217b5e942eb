#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ui/port.hpp"

// How every port waits for the fitting workers: answering a question put to
// it from another thread (as a screen reader's come) while it waits, and
// ending the wait as soon as another thread wakes it, even one woken before
// the wait began.
namespace ui::waiting_cases {

// ask_from_another_thread puts a question to the window's thread and returns
// once it is answered.
inline void check(MainWindow& window, const std::function<void()>& ask_from_another_thread) {
  using Clock = std::chrono::steady_clock;
  // Far longer than any wake takes, so that a wait that ran its course shows.
  constexpr std::chrono::seconds kLong{20};
  constexpr std::chrono::seconds kWoken{10};

  window.wake();
  Clock::time_point start = Clock::now();
  window.wait_answering(kLong);
  EXPECT_LT(Clock::now() - start, kWoken) << "a wake before the wait was lost";

  std::atomic<bool> answered = false;
  std::jthread asker([&] {
    ask_from_another_thread();
    answered = true;
    window.wake();
  });
  start = Clock::now();
  window.wait_answering(kLong);
  EXPECT_LT(Clock::now() - start, kWoken) << "the question or the wake waited for the wait's end";
  asker.join();
  EXPECT_TRUE(answered);

  // Unwoken, it waits its time.
  start = Clock::now();
  window.wait_answering(std::chrono::milliseconds(30));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
}

}  // namespace ui::waiting_cases
